/*
 * Drives MainMenu and DrillMenu with scripted keys and compares the screen, the cursor and the
 * global settings they leave. Both menus draw a title, the level statistics and their entries,
 * then drop typed-ahead keys and act on the next one; a key without an entry just draws the menu
 * again. A script ends either with the menu's leaving key, 8 or 4, or by running out of input,
 * which makes the menus return and leaves the last screen to be examined.
 */
#include "trainer/menus.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "console/screen.h"
#include "shell/shell_state.h"
#include "pairs/word_pairs.h"
#include "tests/support/console_script.h"

namespace {

const std::string kDirectionPrompt = "Direkto (D)-E a\xA3 (E)-D   :";

class MenuTest : public ::testing::Test {
 protected:
  // LevelCounts, LastLevel and WriteFailure are globals that the menus read on drawing, so each
  // test starts from known values.
  void SetUp() override {
    StartConsoleScript();
    for (auto& row : LevelCounts) {
      for (auto& cell : row) cell = 0;
    }
    LevelCounts[1][1] = 12;
    LevelCounts[2][0] = 3;
    LastLevel[1] = 1;
    LastLevel[2] = 0;
    WriteFailure = 0;
  }
  void TearDown() override { WriteFailure = 0; }
};

// The direction prompt stands in its window on row 10.
bool DirectionPromptShown() { return ScreenLine(10).find(kDirectionPrompt) != std::string::npos; }

}  // namespace

TEST_F(MenuTest, MainMenuDrawsTitleStatisticsAndEntries) {
  TypeKeys("8");
  MainMenu();
  const char* expected[] = {
      "ESPERANTO-Repetitoro",
      "",
      "         D->E    E->D",
      "     0     0      3*",
      "     1    12*     0",
      "     2     0      0",
      "     3     0      0",
      "     4     0      0",
      "     5     0      0",
      "     6     0      0",
      "     7     0      0",
      "     8     0      0",
      "     9     0      0",
      "",
      "0) Pepu    jes",
      "1) Demandu",
      "2) Montru",
      "5) Movu",
      "6) Movu  [^stupo 0->1]",
      "7) Aldonu",
      "",
      "8) FINU",
      "",
      "",
      "",
  };
  for (int row = 1; row <= kScreenRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(ScreenLine(row), expected[row - 1]);
  }
  EXPECT_EQ(RowColours(15), std::string(80, 'n'));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 23);
}

TEST_F(MenuTest, BellIsOnAtEveryStartAndKeyZeroTogglesIt) {
  struct Case {
    const char* Keys;
    const char* BellEntry;  // row 15, 14 characters
    uint8_t BeepOn;
  };
  const Case cases[] = {
      {"8", "0) Pepu    jes", 1},
      {"08", "0) Pepu    ne ", 0},
      {"008", "0) Pepu    jes", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    StartConsoleScript();
    BeepOn = 0;  // as a previous run may have left it
    TypeKeys(c.Keys);
    MainMenu();
    // ScreenRow keeps trailing blanks, which ScreenLine drops, so the blank after "ne" is compared
    // too.
    EXPECT_EQ(ScreenRow(15).substr(0, 14), c.BellEntry);
    EXPECT_EQ(BeepOn, c.BeepOn);
  }
}

TEST_F(MenuTest, MainMenuDiscardsKeysTypedAhead) {
  TypeKeys("0");
  TypeAhead("08");  // typed while the menu redraws: never read
  TypeKeys("8");
  MainMenu();
  // The first 0 switched the bell off. Had the typed-ahead "08" been read, its 0 would have
  // switched it on again and its 8 would have left the menu with a key unread.
  EXPECT_EQ(BeepOn, 0);
  EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(MenuTest, KeysWithoutAnEntryOnlyRedrawTheMainMenu) {
  TypeKeys("349x\r\x1b");
  TypeFunctionKey(48);  // Alt+B: its second code is the code of "0"
  TypeFunctionKey(72);  // cursor up
  TypeKeys("8");
  MainMenu();
  // Still on: the second code 48 of Alt+B was not taken for the key 0, which would have switched
  // the bell off.
  EXPECT_EQ(BeepOn, 1);
  EXPECT_EQ(ScreenLine(1), "ESPERANTO-Repetitoro");
  EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(MenuTest, MenuKeysLeadToTheirOperation) {
  // Input ends at the first prompt of the operation, so the screen shows
  // where the key led.
  struct Case {
    const char* Keys;
    const char* Title;       // row 1
    bool AsksDirection;
  };
  // Two-key rows go through the drill menu, except "2d"; "14" comes back from it to the main menu,
  // and "15" stays in it because 5 has no entry there.
  const Case cases[] = {
      {"1", "Demandu", false},
      {"2", "ESPERANTO-Repetitoro", true},
      {"5", "ESPERANTO-Repetitoro", true},
      {"6", "ESPERANTO-Repetitoro", true},
      {"7", "Aldonu novan vorton (1) plus traduko (D)=germ./(E)=esp.", false},
      {"3", "ESPERANTO-Repetitoro", false},
      {"11", "Demandu", true},
      {"12", "Demandu", true},
      {"13", "Demandu", true},
      {"14", "ESPERANTO-Repetitoro", false},
      {"15", "Demandu", false},
      {"2d", "ESPERANTO-Repetitoro", true},  // the listing's level prompt stands below it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    StartConsoleScript();
    ExpectEndOfInput();
    TypeKeys(c.Keys);
    MainMenu();
    EXPECT_TRUE(ScriptRanOut());
    EXPECT_EQ(ScreenLine(1), c.Title);
    EXPECT_EQ(DirectionPromptShown(), c.AsksDirection);
  }
}

TEST_F(MenuTest, DrillMenuDrawsTitleStatisticsAndEntries) {
  TypeKeys("4");
  DrillMenu();
  EXPECT_EQ(ScreenLine(1), "Demandu");
  EXPECT_EQ(ScreenLine(2), "");
  EXPECT_EQ(ScreenLine(3), "         D->E    E->D");
  EXPECT_EQ(ScreenLine(5), "     1    12*     0");
  EXPECT_EQ(ScreenRow(15).substr(0, 21), "1) Normala metodo    ");
  EXPECT_EQ(ScreenRow(16).substr(0, 21), "2) Plurelekta metodo ");
  EXPECT_EQ(ScreenLine(17), "3) Traduku");
  EXPECT_EQ(ScreenLine(18), "");
  EXPECT_EQ(ScreenLine(19), "4) FINU");
  EXPECT_EQ(ScreenLine(20), "");
  EXPECT_EQ(CursorRow(), 20);
}

TEST_F(MenuTest, DrillMenuDiscardsTypeAheadAndIgnoresOtherKeys) {
  TypeKeys("5");
  TypeAhead("4");
  TypeFunctionKey(52);  // a second code equal to "4"
  // Only this last 4 may leave the menu; if an earlier one did, keys would remain and KeysLeft
  // would not be 0.
  TypeKeys("04");
  DrillMenu();
  EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(MenuTest, EndOfInputLeavesBothMenus) {
  ExpectEndOfInput();
  TypeKeys("1");
  // Input ends inside the drill menu, and the main menu must then return too instead of asking
  // again.
  MainMenu();
  EXPECT_TRUE(InputEnded());
}

TEST_F(MenuTest, FailedWriteIsNamedOnTheLastRowOfEveryMenu) {
  WriteFailure = ENOSPC;
  ExpectEndOfInput();
  TypeKeys("1");
  MainMenu();  // ends in the drill menu
  const std::string warning = ScreenLine(25);
  EXPECT_EQ(warning.rfind("ATENTU: skribo al la datenaro malsukcesis: ", 0), 0u) << warning;
  EXPECT_NE(warning.find(DescribeTableStatus(ENOSPC)), std::string::npos) << warning;
  EXPECT_EQ(RowColours(25).substr(0, warning.size()), std::string(warning.size(), 'r'));
  EXPECT_EQ(ScreenLine(1), "Demandu");
  // Writing the warning on row 25 must leave the cursor at the menu prompt and the colour as it
  // was for ordinary text.
  EXPECT_EQ(CursorRow(), 20);
  EXPECT_EQ(TheScreen.Colour, 0x07);
}

TEST_F(MenuTest, NoWarningWhileEveryWriteSucceeded) {
  TypeKeys("8");
  MainMenu();
  EXPECT_EQ(ScreenLine(25), "");
}

namespace {

const std::string kFullWarning = "ATENTU: la datenaro jam havas 65535 vortparojn; nenio plu estos aldonita.";

// Key 7 on a table that holds as many pairs as it may: the add screen does
// not open; the menu says so on its last row until the next menu key, and
// then any failed write is named there again.
TEST_F(MenuTest, KeySevenOnAFullTableStaysOnTheMainMenuAndWarnsUntilTheNextKey) {
  struct Case {
    const char* Keys;
    int16_t Failure;
    const char* LastRow;  // row 25 when input ends at the menu
  };
  // The cases keep only the c_str() pointer, so this string has to live as long as they do.
  const std::string write_warning = "ATENTU: skribo al la datenaro malsukcesis: " + DescribeTableStatus(ENOSPC);
  // The full-table warning hides a write failure until the next key: "7" with ENOSPC shows the
  // former, "7x" the latter. In "73" the key 3 has no entry, yet it clears the row.
  const Case cases[] = {
      {"7", 0, kFullWarning.c_str()},
      {"73", 0, ""},
      {"77", 0, kFullWarning.c_str()},
      {"7x", ENOSPC, write_warning.c_str()},
      {"7", ENOSPC, kFullWarning.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Keys);
    StartConsoleScript();
    // The count alone makes the table full; no table is opened here.
    TheTable.RecordCount = kMaxWordRecords;
    WriteFailure = c.Failure;
    ExpectEndOfInput();
    TypeKeys(c.Keys);
    MainMenu();
    EXPECT_TRUE(ScriptRanOut());
    EXPECT_EQ(ScreenLine(1), "ESPERANTO-Repetitoro");
    EXPECT_EQ(ScreenLine(22), "8) FINU");
    EXPECT_EQ(ScreenLine(25), c.LastRow);
    EXPECT_EQ(CursorRow(), 23);
    // TheTable is global; left at the limit, key 7 would not open the add screen in other tests.
    TheTable.RecordCount = 0;
  }
}

}  // namespace
