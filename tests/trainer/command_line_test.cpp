/*
 * Feeds argument lists to ParseTrainerCommandLine and compares the TrainerCommandLine it returns
 * with tables of expected values, row by row. The first test covers how words are told apart as
 * options, operands and mistakes, the second the number given to --due, the third the spoken
 * languages and the cursor switch. The message in Problem is compared for every row, while
 * operands and option values are compared for runs alone. The tests keep no state between rows, so
 * a new case is one more row.
 */
#include "trainer/command_line.h"

#include <gtest/gtest.h>

namespace {

// One command line and what it must parse to. Name is more than a label here: the loop derives the
// expected Speak from its first characters, so renaming a row can change what is checked.
struct Case {
  const char* Name;
  std::vector<std::string> Arguments;
  TrainerRequest Request;
  std::vector<std::string> Operands;  // what the session receives
  // The whole message, compared word for word; empty where the line is no usage error.
  const char* Problem;
};

TEST(TrainerCommandLineTest, OptionsAreNeverTakenForTableNames) {
  // Help and version requests take no operand, on either side of the option: {"vortoj",
  // "--version"} is a usage error that names vortoj, although that word came first.
  const Case cases[] = {
      {"nothing: the name is asked for", {}, TrainerRequest::kRun, {}, ""},
      {"one table", {"vortoj"}, TrainerRequest::kRun, {"vortoj"}, ""},
      {"a lone dash is a name", {"-"}, TrainerRequest::kRun, {"-"}, ""},
      {"a name after --", {"--", "-x.dbf"}, TrainerRequest::kRun, {"-x.dbf"}, ""},
      {"--help", {"--help"}, TrainerRequest::kHelp, {}, ""},
      {"-h is --help", {"-h"}, TrainerRequest::kHelp, {}, ""},
      {"--version", {"--version"}, TrainerRequest::kVersion, {}, ""},
      {"--speak before the table", {"--speak", "vortoj"}, TrainerRequest::kRun, {"vortoj"}, ""},
      {"--speak after the table", {"vortoj", "--speak"}, TrainerRequest::kRun, {"vortoj"}, ""},
      {"--speak and two tables", {"--speak", "vortoj", "alia"}, TrainerRequest::kUsageError, {},
       "extra operand alia"},
      {"unknown long option", {"--frob"}, TrainerRequest::kUsageError, {}, "unknown option --frob"},
      {"unknown short option", {"-x"}, TrainerRequest::kUsageError, {}, "unknown option -x"},
      {"an option after the table", {"vortoj", "--frob"}, TrainerRequest::kUsageError, {},
       "unknown option --frob"},
      {"two tables", {"vortoj", "alia"}, TrainerRequest::kUsageError, {}, "extra operand alia"},
      {"two tables, one after --", {"vortoj", "--", "alia"}, TrainerRequest::kUsageError, {},
       "extra operand alia"},
      {"--help with a table", {"--help", "extra"}, TrainerRequest::kUsageError, {}, "extra operand extra"},
      {"--version with a table", {"vortoj", "--version"}, TrainerRequest::kUsageError, {},
       "extra operand vortoj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TrainerCommandLine line = ParseTrainerCommandLine(c.Arguments);
    EXPECT_EQ(line.Request, c.Request);
    // Rows for help, version and usage errors leave Operands empty only as a filler; what the
    // parser returns there is not pinned down.
    if (c.Request == TrainerRequest::kRun) {
      EXPECT_EQ(line.Arguments, c.Operands);
      // For "--speak after the table" find gives 0, so Speak must be true; for "one table" it
      // gives npos, so Speak must be false. A new row that uses --speak in a run needs a name
      // starting with it.
      EXPECT_EQ(line.Speak, std::string(c.Name).find("--speak") == 0);
    }
    EXPECT_EQ(line.Problem, c.Problem);
  }
}

TEST(TrainerCommandLineTest, DueTakesAnOptionalNumberOfWords) {
  struct DueCase {
    std::vector<std::string> Arguments;
    int DueWords;         // for a run
    const char* Problem;  // for a usage error
  };
  // The upper limit is tried from both sides, 131070 accepted and 131071 refused, and the lower
  // one from below with 0. A run without --due also reports 0, yet --due=0 is refused instead of
  // being read as that.
  const DueCase cases[] = {
      {{"vortoj"}, 0, ""},
      {{"--due", "vortoj"}, kDefaultDueWords, ""},
      {{"vortoj", "--due=5"}, 5, ""},
      {{"--due=131070"}, 131070, ""},
      {{"--due=0"}, 0, "--due=N takes a number of words from 1 to 131070"},
      {{"--due=131071"}, 0, "--due=N takes a number of words from 1 to 131070"},
      {{"--due="}, 0, "--due=N takes a number of words from 1 to 131070"},
      {{"--due=-3"}, 0, "--due=N takes a number of words from 1 to 131070"},
      {{"--due=1x"}, 0, "--due=N takes a number of words from 1 to 131070"},
      {{"--due", "12"}, kDefaultDueWords, ""},  // "12" is the table
      {{"--", "--due"}, 0, ""},                  // a table called --due
  };
  for (const DueCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Arguments));
    const TrainerCommandLine line = ParseTrainerCommandLine(c.Arguments);
    EXPECT_EQ(line.Problem, c.Problem);
    // The rows hold no expected request, so the parsed one decides; the zeros beside a message are
    // fillers.
    if (line.Request == TrainerRequest::kRun) {
      EXPECT_EQ(line.DueWords, c.DueWords);
    }
  }
}

}  // namespace

// --speak alone speaks Esperanto, as it always did; =eo, =de and =both
// choose the languages; anything else after = is a usage error, never a
// table's name. --cursor-follows stands anywhere before "--".
TEST(TrainerCommandLineTest, SpeakChoosesItsLanguagesAndCursorFollowsIsAnOption) {
  const struct {
    std::vector<std::string> Arguments;
    TrainerRequest Request;
    // Esperanto starts out true: a line without --speak gives Speak false but Esperanto true.
    // Hence --speak=de has to clear Esperanto as well as set German, while =both leaves the two
    // set.
    bool Speak, Esperanto, German, CursorFollows;
    std::vector<std::string> Operands;
    const char* Problem;
  } cases[] = {
      {{"vortoj"}, TrainerRequest::kRun, false, true, false, false, {"vortoj"}, ""},
      {{"--speak", "vortoj"}, TrainerRequest::kRun, true, true, false, false, {"vortoj"}, ""},
      {{"--speak=eo", "vortoj"}, TrainerRequest::kRun, true, true, false, false, {"vortoj"}, ""},
      {{"--speak=de", "vortoj"}, TrainerRequest::kRun, true, false, true, false, {"vortoj"}, ""},
      {{"vortoj", "--speak=both"}, TrainerRequest::kRun, true, true, true, false, {"vortoj"}, ""},
      {{"--speak", "de"}, TrainerRequest::kRun, true, true, false, false, {"de"}, ""},
      {{"--cursor-follows", "vortoj"}, TrainerRequest::kRun, false, true, false, true, {"vortoj"}, ""},
      {{"vortoj", "--cursor-follows", "--speak=de"}, TrainerRequest::kRun, true, false, true, true, {"vortoj"}, ""},
      {{"--", "--cursor-follows"}, TrainerRequest::kRun, false, true, false, false, {"--cursor-follows"}, ""},
      {{"--speak=fr"}, TrainerRequest::kUsageError, false, true, false, false, {}, "--speak takes eo, de or both: --speak=fr"},
      {{"--speak="}, TrainerRequest::kUsageError, false, true, false, false, {}, "--speak takes eo, de or both: --speak="},
      {{"--cursor-follow"}, TrainerRequest::kUsageError, false, true, false, false, {}, "unknown option --cursor-follow"},
  };
  for (const auto& c : cases) {
    std::string name;
    // These rows have no name, so a failure is reported with the arguments themselves, each
    // followed by a space.
    for (const std::string& argument : c.Arguments) name += argument + " ";
    SCOPED_TRACE(name);
    const TrainerCommandLine line = ParseTrainerCommandLine(c.Arguments);
    EXPECT_EQ(line.Request, c.Request);
    EXPECT_EQ(line.Problem, c.Problem);
    // The four flags of a usage error row are not compared; only its request and message count.
    if (c.Request != TrainerRequest::kRun) continue;
    EXPECT_EQ(line.Arguments, c.Operands);
    EXPECT_EQ(line.Speak, c.Speak);
    EXPECT_EQ(line.SpeakEsperanto, c.Esperanto);
    EXPECT_EQ(line.SpeakGerman, c.German);
    EXPECT_EQ(line.CursorFollows, c.CursorFollows);
  }
}
