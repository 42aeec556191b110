// The arguments of a subcommand.
#include "tool/command_line.h"

#include <gtest/gtest.h>

namespace {

// Two tables of cases drive ParseArguments and ReadWholeNumber. Each argument list goes to the
// parser along with these options, where level takes a value and tsv is a bare switch, and the
// result is read back through HasOption and OptionValue. A row that expects an error is checked
// for that text alone.
const std::vector<KnownOption> kKnown = {{"level", true}, {"tsv", false}};

struct ArgumentsCase {
  std::vector<std::string> Arguments;  // after the subcommand
  std::vector<std::string> Operands;   // expected operands
  std::string Level;                   // expected value of --level, "" when absent
  bool Tsv;                            // expected --tsv
  bool Help;                           // expected --help
  std::string Error;                   // part of the expected error, empty for none
};

// A lone "-" counts as an operand, and after "--" even "--tsv" is one, so Tsv stays false there.
const ArgumentsCase kCases[] = {
    {{"vortoj.dbf", "listo.csv"}, {"vortoj.dbf", "listo.csv"}, "", false, false, ""},
    {{"vortoj.dbf", "-", "--level", "0"}, {"vortoj.dbf", "-"}, "0", false, false, ""},
    {{"--level=3", "vortoj.dbf"}, {"vortoj.dbf"}, "3", false, false, ""},
    {{"--tsv", "vortoj.dbf"}, {"vortoj.dbf"}, "", true, false, ""},
    {{"--", "--tsv"}, {"--tsv"}, "", false, false, ""},
    {{"vortoj.dbf", "--help"}, {"vortoj.dbf"}, "", false, true, ""},
    {{"-h"}, {}, "", false, true, ""},
    {{"--level"}, {}, "", false, false, "--level needs a value"},
    {{"--tsv=yes"}, {}, "", false, false, "--tsv takes no value"},
    {{"--width", "9"}, {}, "", false, false, "unknown option --width"},
    {{"-x"}, {}, "", false, false, "unknown option -x"},
};

TEST(CommandLineTest, SeparatesOperandsAndOptions) {
  for (const ArgumentsCase& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.Arguments));
    const ParsedArguments parsed = ParseArguments(c.Arguments, kKnown);
    if (!c.Error.empty()) {
      EXPECT_NE(parsed.Error.find(c.Error), std::string::npos) << parsed.Error;
      continue;
    }
    EXPECT_EQ(parsed.Error, "");
    EXPECT_EQ(parsed.Operands, c.Operands);
    EXPECT_EQ(OptionValue(parsed, "level"), c.Level);
    EXPECT_EQ(HasOption(parsed, "tsv"), c.Tsv);
    EXPECT_EQ(parsed.Help, c.Help);
  }
}

TEST(CommandLineTest, ReadsWholeNumbersWithinBounds) {
  // Both bounds belong to the range: 1 and 80 pass, 0 and 81 do not. The eleven digits exceed a
  // 32-bit int and must be refused, not wrapped.
  const std::tuple<const char*, bool, int> cases[] = {
      {"40", true, 40}, {"1", true, 1}, {"80", true, 80}, {"0", false, 0},   {"81", false, 0},
      {"", false, 0},   {"4x", false, 0}, {"-3", false, 0}, {"+3", false, 0}, {"99999999999", false, 0},
  };
  for (const auto& [text, ok, value] : cases) {
    SCOPED_TRACE(text);
    // Starts outside 1 to 80, so a call that reports success without storing a number fails below.
    int number = -1;
    EXPECT_EQ(ReadWholeNumber(text, 1, 80, number), ok);
    if (ok) {
      EXPECT_EQ(number, value);
    }
  }
}

}  // namespace
