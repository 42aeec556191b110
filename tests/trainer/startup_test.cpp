#include "trainer/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "console/screen.h"
#include "seam/file_ops.h"
#include "shell/shell_state.h"
#include "tests/support/console_script.h"
#include "tests/support/seam_rig.h"
#include "tests/support/table_files.h"
#include "trainer/table_name.h"

namespace {

const std::vector<WordPair> kPairs = {{"hundo", "Hund", "3", "1"}, {"kato", "Katze", "0", "1"}};

// Each session runs in a scratch directory of its own, where the progress
// file lands.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home_ = here;
    dir_ = ScratchDirectory();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    StartConsoleScript();
  }
  void TearDown() override { EXPECT_EQ(chdir(home_.c_str()), 0); }

  int Run(const std::vector<std::string>& arguments) { return RunSession(arguments, problem_); }
  bool ProgressWritten() const { return std::filesystem::exists("nelvas.log"); }

  std::string home_;
  std::string dir_;
  std::string problem_;
};

// A change to the table made while the learner is in the main menu, as a
// drill or the adding of words makes it: the script's key source makes it
// on its second wait (the first is the greeting's).
KeyFetcher script_fetcher;
void (*change_in_menu)() = nullptr;
int waits = 0;

bool FetchAfterAChange(bool wait) {
  if (wait && ++waits == 2) change_in_menu();
  return script_fetcher(wait);
}

void ChangeInTheMainMenu(void (*change)()) {
  script_fetcher = FetchKeys;
  change_in_menu = change;
  waits = 0;
  FetchKeys = FetchAfterAChange;
}

void WriteOnAFullDisk() {
  InstallFaults({.error = ENOSPC, .fail_kind = FileCall::kWriteAt, .fail_call = 1, .stays_failed = true});
  PutText(TheTable, "F21", "2");
  RemoveFaults();
}

void AddAPair() {
  AppendRecord(TheTable);
  PutText(TheTable, "F1", "muso");
  PutText(TheTable, "F2", "Maus");
}

}  // namespace

TEST_F(SessionTest, ArgumentIsTheNameAndGivesTheProgressLines) {
  WriteFileBytes("BESTOJ.dbf", WordTableBytes(kPairs));
  const std::string before = ReadFileBytes("BESTOJ.dbf");
  TypeKeys(" 8");  // any key ends the greeting, 8 leaves the main menu
  EXPECT_EQ(Run({"BESTOJ"}), 0);
  EXPECT_EQ(problem_, "");
  EXPECT_EQ(ReadFileBytes("nelvas.log"), "BESTOJ=0\r\nBESTOJ=0\r\n");
  EXPECT_EQ(ScreenLine(1), "ESPERANTO-Repetitoro");
  EXPECT_EQ(ScreenLine(4), "     0     1*     0*");
  EXPECT_EQ(ScreenLine(7), "     3     1      0");
  EXPECT_EQ(ReadFileBytes("BESTOJ.dbf"), before);  // only read: the header keeps its date
  EXPECT_EQ(TheTable.TableFile, -1);
}

TEST_F(SessionTest, NameIsTypedWithNoneOrSeveralArguments) {
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
  };
  const Case cases[] = {{"no argument", {}}, {"two arguments", {"ALIA", "ANKORAU"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartConsoleScript();
    std::filesystem::remove("nelvas.log");
    WriteFileBytes("bestoj.dbf", WordTableBytes(kPairs));
    ExpectEndOfInput();  // at the greeting
    TypeKeys("bestoj.dbf\r");
    EXPECT_EQ(Run(c.Arguments), 0);
    EXPECT_EQ(ScreenLine(1), "                           Saluton kara samideano !");
    EXPECT_EQ(ReadFileBytes("nelvas.log"), "bestoj=0\r\nbestoj=0\r\n");
  }
}

TEST_F(SessionTest, PromptShowsTheArgumentAsIfTyped) {
  ExpectEndOfInput();
  EXPECT_EQ(Run({"BESTOJ"}), 1);  // no such table: the prompt stays on screen
  EXPECT_EQ(ScreenLine(1), "Datenara nomo : BESTOJ");
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(SessionTest, NamesOutsideAsciiAreUtf8FileNamesAndCodePage437OnScreen) {
  WriteFileBytes("W\xC3\xB6rter.dbf", WordTableBytes(kPairs));  // "Wörter.dbf" in UTF-8
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Keys;
  };
  const Case cases[] = {{"typed in code page 437", {}, "W\x94rter\r"},
                        {"passed in UTF-8", {"W\xC3\xB6rter"}, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartConsoleScript();
    std::filesystem::remove("nelvas.log");
    ExpectEndOfInput();  // at the greeting
    TypeKeys(c.Keys);
    EXPECT_EQ(Run(c.Arguments), 0);
    EXPECT_EQ(ReadFileBytes("nelvas.log"), "W\xC3\xB6rter=0\r\nW\xC3\xB6rter=0\r\n");
  }
  StartConsoleScript();
  ExpectEndOfInput();
  // "Wörter-ĉ€": no such table, so the prompt stays on screen.
  EXPECT_EQ(Run({"W\xC3\xB6rter-\xC4\x89\xE2\x82\xAC"}), 1);
  EXPECT_EQ(ScreenLine(1), "Datenara nomo : W\x94rter-^c?");
  EXPECT_NE(problem_.find("\"W\xC3\xB6rter-\xC4\x89\xE2\x82\xAC.dbf\""), std::string::npos) << problem_;
}

// The table tool names a table "ĉevaloj.dbf" or "aŭtoj.dbf"; the learner
// types the letters, which arrive in the program's form ("^c", byte 163),
// or types "^" and "c" as the screen writes them.
TEST_F(SessionTest, TypedEsperantoLettersOpenTheFileThatTheListingShows) {
  struct Case {
    const char* File;     // the table's file name in UTF-8, without ".dbf"
    const char* Keys;     // what reaches the prompt
  };
  const Case cases[] = {
      {"\xC4\x89" "evaloj", "^cevaloj\r"},                 // ĉevaloj
      {"a\xC5\xADtoj", "a\xA3toj\r"},                      // aŭtoj
      {"\xC4\x9C" "ardeno-\xC5\x9D" "ipo", "^Gardeno-^sipo\r"},  // Ĝardeno-ŝipo
      {"^x", "^x\r"},  // "^" before no such letter stays itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    StartConsoleScript();
    std::filesystem::remove("nelvas.log");
    WriteFileBytes(std::string(c.File) + ".dbf", WordTableBytes(kPairs));
    ExpectEndOfInput();  // at the greeting
    TypeKeys(c.Keys);
    EXPECT_EQ(Run({}), 0) << problem_;
    EXPECT_EQ(ScreenLine(1), "                           Saluton kara samideano !");
    EXPECT_EQ(ReadFileBytes("nelvas.log"), std::string(c.File) + "=0\r\n" + c.File + "=0\r\n");
  }
}

TEST_F(SessionTest, ArgumentWithUWithBreveIsShownAsTyped) {
  ExpectEndOfInput();
  EXPECT_EQ(Run({"a\xC5\xADto"}), 1);  // "aŭto": no such table, the prompt stays
  EXPECT_EQ(ScreenLine(1), "Datenara nomo : a\xA3to");
}

TEST_F(SessionTest, EmptyNameOrEndedInputEndsAtOnceWithoutProgressFile) {
  struct Case {
    const char* Name;
    const char* Keys;
  };
  const Case cases[] = {{"empty name", "\r"}, {"input ends while typing", "BEST"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartConsoleScript();
    ExpectEndOfInput();
    WriteFileBytes("BEST.dbf", WordTableBytes(kPairs));
    TypeKeys(c.Keys);
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(problem_, "");
    EXPECT_FALSE(ProgressWritten());
    EXPECT_EQ(ScreenLine(3), "");  // no greeting
  }
}

TEST_F(SessionTest, TableThatCannotBeOpenedEndsWithItsReason) {
  std::string too_many = WordTableBytes(kPairs);
  too_many[4] = static_cast<char>(0x70);  // record count 65,536 + 112
  too_many[5] = static_cast<char>(0x00);
  too_many[6] = static_cast<char>(0x01);
  struct Case {
    const char* Name;
    const char* Argument;
    std::string Bytes;  // the file's content, none when empty
    const char* Reason;
  };
  const Case cases[] = {
      {"no such file", "BESTOJ", "", "\"BESTOJ.dbf\": No such file or directory"},
      {"not a table", "rubo.txt", "rubo", "\"rubo.txt\""},
      {"more records than can be counted", "granda", too_many, "65648 records"},
      // A name that would retitle the window and clear the screen is shown
      // with its control characters escaped.
      {"control characters in the name", "\x1b]2;PWNED\a\x1b[2J", "",
       "\"\\x1B]2;PWNED\\x07\\x1B[2J.dbf\": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartConsoleScript();
    ExpectEndOfInput();
    if (!c.Bytes.empty()) WriteFileBytes(TableFileName(c.Argument), c.Bytes);
    problem_.clear();
    EXPECT_EQ(Run({c.Argument}), 1);
    EXPECT_NE(problem_.find("cannot open the table"), std::string::npos) << problem_;
    EXPECT_NE(problem_.find(c.Reason), std::string::npos) << problem_;
    EXPECT_EQ(problem_.find_first_of("\x1b\a"), std::string::npos) << problem_;
    EXPECT_FALSE(ProgressWritten());
    EXPECT_EQ(TheTable.TableFile, -1);
    if (!c.Bytes.empty()) {
      EXPECT_EQ(ReadFileBytes(TableFileName(c.Argument)), c.Bytes);
    }
  }
}

TEST_F(SessionTest, ProgressFileLevelsMarkTheTableAndAreSavedAsRead) {
  WriteFileBytes("vortoj.dbf", WordTableBytes(kPairs));
  WriteFileBytes("nelvas.log", "ALIA=3\r\nALIA=a\r\n");
  TypeKeys("x8");
  EXPECT_EQ(Run({"vortoj.dbf"}), 0);
  EXPECT_EQ(ScreenLine(7), "     3     1*     0");
  EXPECT_EQ(ScreenLine(4), "     0     1      0");
  EXPECT_EQ(ReadFileBytes("nelvas.log"), "vortoj=3\r\nvortoj=49\r\n");
}

// A table named with its directory opens the right file and saves under
// its own name: "./vortoj" is vortoj.dbf, and its progress is vortoj's,
// not the empty name before the first point of "./".
TEST_F(SessionTest, ATableNamedWithItsDirectoryIsSavedUnderItsOwnName) {
  WriteFileBytes("vortoj.dbf", WordTableBytes(kPairs));
  WriteFileBytes("nelvas.log", "ALIA=3\r\nALIA=1\r\n");
  TypeKeys("x8");
  EXPECT_EQ(Run({"./vortoj"}), 0);
  EXPECT_EQ(ReadFileBytes("nelvas.log"), "vortoj=3\r\nvortoj=1\r\n");
}

TEST_F(SessionTest, EndOfInputInAMenuStillSavesAndCloses) {
  WriteFileBytes("vortoj.dbf", WordTableBytes(kPairs));
  WriteFileBytes("nelvas.log", "ALIA=1\r\nALIA=2\r\n");
  ExpectEndOfInput();
  TypeKeys("x1");  // the learner is in the drill menu when the terminal goes
  EXPECT_EQ(Run({"vortoj"}), 0);
  EXPECT_EQ(ScreenLine(1), "Demandu");
  EXPECT_EQ(ReadFileBytes("nelvas.log"), "vortoj=1\r\nvortoj=2\r\n");
  EXPECT_EQ(TheTable.TableFile, -1);
}

TEST_F(SessionTest, EndOfInputAfterAChangeBringsTheHeaderUpToDate) {
  WriteFileBytes("vortoj.dbf", WordTableBytes(kPairs));
  ChangeInTheMainMenu(AddAPair);
  ExpectEndOfInput();  // the terminal goes while the main menu waits
  TypeKeys("x");
  EXPECT_EQ(Run({"vortoj"}), 0);
  const std::string header = ReadFileBytes("vortoj.dbf").substr(0, 8);
  const time_t now = time(nullptr);
  tm today{};
  localtime_r(&now, &today);
  EXPECT_EQ(static_cast<uint8_t>(header[1]), today.tm_year % 256);
  EXPECT_EQ(static_cast<uint8_t>(header[2]), today.tm_mon + 1);
  EXPECT_EQ(static_cast<uint8_t>(header[3]), today.tm_mday);
  EXPECT_EQ(header.substr(4, 4), std::string("\x03\0\0\0", 4));
  EXPECT_EQ(ReadFileBytes("nelvas.log"), "vortoj=0\r\nvortoj=0\r\n");
}

constexpr const char* kProgressNotSaved =
    "the levels drilled last were not saved: \"nelvas.log\" could not be written in the working directory";

TEST_F(SessionTest, UnwritableProgressFileStillEndsCleanly) {
  WriteFileBytes("vortoj.dbf", WordTableBytes(kPairs));
  std::filesystem::create_directory("nelvas.log");
  TypeKeys("x8");
  EXPECT_EQ(Run({"vortoj"}), 0);
  // The run succeeds, but the learner hears that the levels were lost.
  EXPECT_EQ(problem_, kProgressNotSaved);
  EXPECT_TRUE(std::filesystem::is_directory("nelvas.log"));
  EXPECT_EQ(TheTable.TableFile, -1);
}

TEST_F(SessionTest, LostProgressFileIsNamedOnALineOfItsOwn) {
  const std::string table_lost =
      "changes to the table \"vortoj.dbf\" may not have reached the disk: " + DescribeTableStatus(ENOSPC);
  struct Case {
    const char* Name;
    bool ProgressBlocked;   // a directory stands where the progress file goes
    bool TableWriteFails;   // a write to the table fails in the main menu
    int ExitCode;
    std::string Problem;
  };
  const Case cases[] = {
      {"the progress file's name is a directory", true, false, 0, kProgressNotSaved},
      {"and a table write failed", true, true, 1, table_lost + "\n" + kProgressNotSaved},
      {"only a table write failed", false, true, 1, table_lost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all("nelvas.log");
    if (c.ProgressBlocked) std::filesystem::create_directory("nelvas.log");
    WriteFileBytes("vortoj.dbf", WordTableBytes(kPairs));
    StartConsoleScript();
    void (*no_change)() = [] {};
    ChangeInTheMainMenu(c.TableWriteFails ? WriteOnAFullDisk : no_change);
    TypeKeys("x08");
    problem_ = "left from an earlier session";
    EXPECT_EQ(Run({"vortoj"}), c.ExitCode);
    EXPECT_EQ(problem_, c.Problem);
    EXPECT_EQ(std::filesystem::is_regular_file("nelvas.log"), !c.ProgressBlocked);
  }
}

TEST_F(SessionTest, FailedWriteIsWarnedOfAndEndsTheRunWithItsReason) {
  WriteFileBytes("vortoj.dbf", WordTableBytes(kPairs));
  ChangeInTheMainMenu(WriteOnAFullDisk);
  TypeKeys("x08");  // greeting, a redraw of the main menu, leave
  EXPECT_EQ(Run({"vortoj"}), 1);
  EXPECT_EQ(ScreenLine(25).rfind("ATENTU: skribo al la datenaro malsukcesis: ", 0), 0u) << ScreenDump();
  EXPECT_NE(problem_.find("\"vortoj.dbf\" may not have reached the disk: " + DescribeTableStatus(ENOSPC)),
            std::string::npos)
      << problem_;
  // The progress and the rest of the shutdown went on as ever.
  EXPECT_EQ(ReadFileBytes("nelvas.log"), "vortoj=0\r\nvortoj=0\r\n");
  EXPECT_EQ(TheTable.TableFile, -1);
}

TEST(TableFileNameTest, DbfIsAddedOnlyToANameWithoutAPoint) {
  EXPECT_EQ(TableFileName("BESTOJ"), "BESTOJ.dbf");
  EXPECT_EQ(TableFileName("bestoj.DBF"), "bestoj.DBF");
  EXPECT_EQ(TableFileName("vortoj."), "vortoj.");
  EXPECT_EQ(TableFileName("..\\BESTOJ"), "..\\BESTOJ");
}

// Only the last component of a path decides: a point in a directory is no
// suffix of the table's name.
TEST(TableFileNameTest, OnlyTheLastPathComponentDecides) {
  const struct {
    const char* Name;
    const char* File;
  } cases[] = {
      {"./vortoj", "./vortoj.dbf"},
      {"../vortoj", "../vortoj.dbf"},
      {"kursoj.2027/vortoj", "kursoj.2027/vortoj.dbf"},
      {"kursoj.2027/vortoj.DBF", "kursoj.2027/vortoj.DBF"},
      {"/home/ana.b/vortoj.", "/home/ana.b/vortoj."},
      {"kursoj/vortoj", "kursoj/vortoj.dbf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TableFileName(c.Name), c.File);
  }
}
