/*
 * Checks how CountLevels tallies a word table into WordTotal and LevelCounts, and how
 * ShowLevelTable prints those counts with a star beside the levels in LastLevel. LevelCounts is
 * indexed by direction, 1 or 2, and then by level; index 1 is fed by field F12 and index 2 by F21.
 * All of this is global state, so the counting tests fill it with stale values first, and each
 * drawing test sets the marks it relies on.
 */
#include "trainer/level_statistics.h"

#include <gtest/gtest.h>

#include "console/screen.h"
#include "shell/shell_state.h"
#include "tests/support/console_script.h"
#include "tests/support/table_files.h"

namespace {

void ClearCounts() {
  for (auto& row : LevelCounts) {
    for (auto& cell : row) cell = 7;  // stale values that a count must replace
  }
  WordTotal = 7;
}

// Opens a table of the given fields and records as a fresh start-up does,
// without counting it yet.
void OpenFreshTable(const std::vector<FieldSpec>& fields, const std::vector<std::vector<std::string>>& records,
                    const std::vector<int>& deleted = {}) {
  const std::string path = ScratchDirectory() + "/vortoj.dbf";
  WriteFileBytes(path, BuildTableBytes(fields, records, true, deleted));
  EndOfTable = false;
  OpenTable(TheTable, path);
  // A failed ASSERT returns from this helper only; the calling test runs on.
  ASSERT_EQ(TableStatus, 0);
  ClearCounts();
}

// Level fields wide enough for fractions.
std::vector<FieldSpec> FractionFields() {
  return {{"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'N', 4, 1}, {"F21", 'N', 4, 1}};
}

class CountLevelsTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseTable(TheTable); }
};

}  // namespace

TEST_F(CountLevelsTest, CountsRoundedLevelsPerDirection) {
  struct Case {
    const char* Field;  // what the level field holds
    int Level;          // the cell it counts in, -1 for none
  };
  // Halves round up and the rounded value decides: 9.4 counts as 9, while 9.5 becomes 10 and fits
  // no cell. Likewise -0.4 rounds to 0 but -1 is dropped. Blank and non-numeric fields count as
  // level 0.
  const Case cases[] = {
      {"2.5", 3}, {"2.4", 2}, {"   3", 3}, {"    ", 0}, {"a", 0},  {"-0.4", 0},
      {"9.4", 9}, {"9.5", -1}, {"-1", -1}, {"99", -1}, {"0.5", 1}, {"7", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("level field \"") + c.Field + "\"");
    // The other direction holds 4 throughout and must count nothing else.
    OpenFreshTable(FractionFields(), {{"a", "b", c.Field, "4"}, {"c", "d", "1", "4"}});
    CountLevels();
    EXPECT_EQ(WordTotal, 2);
    for (int level = 0; level < kLevels; ++level) {
      // The second record adds one at level 1 in every case, so "0.5", which also rounds to 1,
      // makes that cell 2.
      const int expected = (level == c.Level ? 1 : 0) + (level == 1 ? 1 : 0);
      EXPECT_EQ(LevelCounts[1][level], expected) << "level " << level;
      EXPECT_EQ(LevelCounts[2][level], level == 4 ? 2 : 0) << "level " << level;
    }
    CloseTable(TheTable);
  }
}

TEST_F(CountLevelsTest, DeletedRecordsCountLikeAnyOther) {
  OpenFreshTable(WordTableFields(), {{"a", "b", "2", "3"}, {"c", "d", "2", "5"}}, {2});
  CountLevels();
  EXPECT_EQ(WordTotal, 2);
  EXPECT_EQ(LevelCounts[1][2], 2);
  EXPECT_EQ(LevelCounts[2][3], 1);
  EXPECT_EQ(LevelCounts[2][5], 1);
  EXPECT_TRUE(EndOfTable);
  // The count moves through the open table itself and stops on the last record, not past it.
  EXPECT_EQ(TheTable.CurrentRecord, 2);
}

TEST_F(CountLevelsTest, EmptyTableCountsNothing) {
  OpenFreshTable(WordTableFields(), {});
  CountLevels();
  EXPECT_EQ(WordTotal, 0);
  for (int level = 0; level < kLevels; ++level) {
    EXPECT_EQ(LevelCounts[1][level], 0);
    EXPECT_EQ(LevelCounts[2][level], 0);
  }
}

TEST_F(CountLevelsTest, TableWithoutALevelFieldCountsOnlyTheOtherDirection) {
  OpenFreshTable({{"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'N', 1, 0}},
                 {{"a", "b", "5"}, {"c", "d", "6"}});
  CountLevels();
  EXPECT_EQ(WordTotal, 2);
  EXPECT_EQ(LevelCounts[1][5], 1);
  EXPECT_EQ(LevelCounts[1][6], 1);
  // A missing field differs from a blank one: a blank F21 would count at level 0, a missing one
  // leaves the whole row at zero.
  for (int level = 0; level < kLevels; ++level) EXPECT_EQ(LevelCounts[2][level], 0);
}

TEST_F(CountLevelsTest, FailedOpeningCountsNothing) {
  EndOfTable = false;
  OpenTable(TheTable, ScratchDirectory() + "/missing.dbf");
  ASSERT_NE(TableStatus, 0);
  ClearCounts();
  // The stale 7s must go even though there is no open table to read.
  CountLevels();
  EXPECT_EQ(WordTotal, 0);
  for (int level = 0; level < kLevels; ++level) EXPECT_EQ(LevelCounts[1][level], 0);
}

TEST(ShowLevelTableTest, DrawsHeaderTenRowsAndABlankLineWithTheMarks) {
  StartConsoleScript();
  for (auto& row : LevelCounts) {
    for (auto& cell : row) cell = 0;
  }
  LevelCounts[1][3] = 65535;
  LevelCounts[2][3] = 4;
  LevelCounts[2][9] = 12345;
  LastLevel[1] = 3;
  LastLevel[2] = 12;  // from a progress file: marks no row
  // Column 1, row 2: the header lands on row 2, levels 0 to 9 on rows 3 to 12 and the blank line
  // on row 13, which leaves the cursor on row 14.
  MoveCursor(1, 2);
  ShowLevelTable();
  const char* expected[] = {
      "         D->E    E->D",
      "     0     0      0 ",
      "     1     0      0 ",
      "     2     0      0 ",
      "     3 65535*     4 ",
      "     4     0      0 ",
      "     5     0      0 ",
      "     6     0      0 ",
      "     7     0      0 ",
      "     8     0      0 ",
      "     9     0  12345 ",
      "",
  };
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    const std::string want = expected[i];
    EXPECT_EQ(ScreenRow(2 + i), want + std::string(80 - want.size(), ' '));
  }
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 14);
}

TEST(ShowLevelTableTest, LevelZeroMarkedInBothColumnsWithoutProgress) {
  StartConsoleScript();
  LastLevel[1] = 0;
  LastLevel[2] = 0;
  ShowLevelTable();
  // With the header on row 1, level n stands on row n + 2. The marks are the 13th and 20th
  // characters, right after each count.
  EXPECT_EQ(ScreenRow(2).substr(12, 1), "*");
  EXPECT_EQ(ScreenRow(2).substr(19, 1), "*");
  for (int row = 3; row <= 11; ++row) {
    EXPECT_EQ(ScreenRow(row).substr(12, 1), " ");
    EXPECT_EQ(ScreenRow(row).substr(19, 1), " ");
  }
}
