// Splitting and joining lines of CSV and TSV lists.
#include "tool/lists/delimited_text.h"

#include <gtest/gtest.h>

namespace {

// One field as a line of output holds it.
std::string Quoted(std::string_view field, char delimiter) {
  std::string line;
  AppendDelimitedField(line, field, delimiter);
  return line;
}

struct SplitCase {
  const char* Name;                  // what the case shows
  std::string Line;                  // the input line
  char Delimiter;                    // ',' ';' or '\t'
  std::vector<std::string> Fields;   // expected fields when well formed
  std::string Problem;               // expected part of the problem, empty when well formed
};

const SplitCase kSplitCases[] = {
    {"plain", "hundo,der Hund", ',', {"hundo", "der Hund"}, ""},
    {"quoted comma", "\"sed\",\"aber, sondern\"", ',', {"sed", "aber, sondern"}, ""},
    {"doubled quotes", "citilo,\"das \"\"Zitat\"\"\"", ',', {"citilo", "das \"Zitat\""}, ""},
    {"empty quoted field", "\"\",x", ',', {"", "x"}, ""},
    {"carriage return of CRLF", "hundo,der Hund\r", ',', {"hundo", "der Hund"}, ""},
    {"carriage return after quotes", "\"hundo\",\"der Hund\"\r", ',', {"hundo", "der Hund"}, ""},
    {"blanks around unquoted fields", "  hundo ,  der Hund  ", ',', {"hundo", "der Hund"}, ""},
    {"blanks around quotes", "hundo,  \"der Hund\"  ", ',', {"hundo", "der Hund"}, ""},
    {"blanks inside quotes kept", "\" hundo \",x", ',', {" hundo ", "x"}, ""},
    {"empty middle field", "hundo,,1,1", ',', {"hundo", "", "1", "1"}, ""},
    {"trailing delimiter", "hundo,der Hund,", ',', {"hundo", "der Hund", ""}, ""},
    {"empty line", "", ',', {""}, ""},
    {"tab keeps commas", "hundo\tder Hund, die Hunde", '\t', {"hundo", "der Hund, die Hunde"}, ""},
    {"tab list trims blanks", " hundo \t der Hund ", '\t', {"hundo", "der Hund"}, ""},
    {"semicolon", "hundo;der Hund;2;3", ';', {"hundo", "der Hund", "2", "3"}, ""},
    {"quote not closed", "\"hundo,der Hund", ',', {}, "not closed"},
    {"text after closing quote", "\"hundo\"s,der Hund", ',', {}, "follows the closing quote of field 1"},
    {"quote inside unquoted field", "hundo,der \"Hund\"", ',', {}, "quote inside the unquoted field 2"},
    {"tab: a quote inside a word is a character", "saluton\thallo, \"Freund\"", '\t',
     {"saluton", "hallo, \"Freund\""}, ""},
    {"tab: HTML attributes", "<span style=\"color:red\">hundo</span>\tder Hund", '\t',
     {"<span style=\"color:red\">hundo</span>", "der Hund"}, ""},
    {"tab: a field that starts with a quote is quoted", "\"hundo\tkato\"\tder Hund", '\t',
     {"hundo\tkato", "der Hund"}, ""},
};

TEST(DelimitedTextTest, SplitsLinesAsSpreadsheetsWriteThem) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.Name);
    const DelimitedLine split = SplitDelimitedLine(c.Line, c.Delimiter);
    if (c.Problem.empty()) {
      EXPECT_EQ(split.Problem, "");
      EXPECT_EQ(split.Fields, c.Fields);
    } else {
      EXPECT_NE(split.Problem.find(c.Problem), std::string::npos) << split.Problem;
    }
  }
}

// Lines of fields of every length from 0 to 9, blanks before and after
// some, each delimiter so at every place of the eight bytes looked at
// together and in the bytes after the last eight: every field comes out
// whole and trimmed, a delimiter of another kind stays text.
TEST(DelimitedTextTest, EveryFieldIsFoundWhereverItsDelimiterLies) {
  for (const char delimiter : {',', ';', '\t'}) {
    for (size_t lead = 0; lead < 9; ++lead) {
      std::string line(lead, 'a');
      std::vector<std::string> expected = {line};
      for (size_t length = 0; length < 10; ++length) {
        std::string word;
        for (size_t i = 0; i < length; ++i) word += i == 4 && delimiter != ',' ? ',' : char('b' + i);
        const std::string blanks(length % 3, ' ');
        line += delimiter + blanks + word + (length % 2 == 0 ? blanks : "");
        expected.push_back(word);
      }
      SCOPED_TRACE(line);
      const DelimitedLine split = SplitDelimitedLine(line, delimiter);
      EXPECT_EQ(split.Problem, "");
      EXPECT_EQ(split.Fields, expected);
    }
  }
}

TEST(DelimitedTextTest, QuotesOnlyFieldsThatNeedIt) {
  EXPECT_EQ(Quoted("der Hund", ','), "der Hund");
  EXPECT_EQ(Quoted("aber, sondern", ','), "\"aber, sondern\"");
  EXPECT_EQ(Quoted("aber, sondern", '\t'), "aber, sondern");
  EXPECT_EQ(Quoted("das \"Zitat\"", ','), "\"das \"\"Zitat\"\"\"");
  EXPECT_EQ(Quoted(" vorne", '\t'), "\" vorne\"");
  EXPECT_EQ(Quoted("hinten ", ','), "\"hinten \"");
  EXPECT_EQ(Quoted("a\tb", '\t'), "\"a\tb\"");
  EXPECT_EQ(Quoted("", ','), "");
  EXPECT_EQ(Quoted("#1", ','), "\"#1\"");  // else read back as a comment line
}

TEST(DelimitedTextTest, JoinedFieldsSplitBackUnchanged) {
  const std::vector<std::string> fields = {"aber, sondern", "das \"Zitat\"", " vorne", "hinten ", "",
                                           "a;b", "\"", "9"};
  for (const char delimiter : {',', '\t', ';'}) {
    SCOPED_TRACE(std::string(1, delimiter));
    const DelimitedLine split = SplitDelimitedLine(JoinDelimitedFields(fields, delimiter), delimiter);
    EXPECT_EQ(split.Problem, "");
    EXPECT_EQ(split.Fields, fields);
  }
}

}  // namespace
