#include "trainer/level_statistics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "console/screen.h"
#include "shell/shell_state.h"
#include "table/record_blocks.h"
#include "tests/support/console_script.h"
#include "tests/support/seam_rig.h"
#include "tests/support/table_files.h"

namespace {

void ClearCounts() {
  for (auto& row : LevelCounts) {
    for (auto& cell : row) cell = 7;  // stale values that a count must replace
  }
  WordTotal = 7;
}

// Opens a table of the given fields and records as a fresh start-up does,
// without counting it yet, and returns its path.
std::string OpenFreshTable(const std::vector<FieldSpec>& fields, const std::vector<std::vector<std::string>>& records,
                           const std::vector<int>& deleted = {}) {
  const std::string path = ScratchDirectory() + "/vortoj.dbf";
  WriteFileBytes(path, BuildTableBytes(fields, records, true, deleted));
  EndOfTable = false;
  OpenTable(TheTable, path);
  EXPECT_EQ(TableStatus, 0);
  ClearCounts();
  return path;
}

// Level fields wide enough for fractions.
std::vector<FieldSpec> FractionFields() {
  return {{"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'N', 4, 1}, {"F21", 'N', 4, 1}};
}

class CountLevelsTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseTable(TheTable); }
};

// What a level field holds, and the cell it counts in (-1 for none).
struct StoredLevel {
  const char* Text;
  int Level;
};

// A table of records long enough that three blocks of kRecordBlockBytes
// hold them, each level field taking the values of `levels` in turn (F21
// a step behind F12), every fifth record marked as deleted.
struct ManyRecords {
  std::vector<FieldSpec> Fields;
  std::vector<StoredLevel> Levels;
  std::vector<std::vector<std::string>> Records;
  std::vector<int> Deleted;
  size_t HeaderLength = 0;  // H of the file
  size_t RecordLength = 0;  // L of the file

  ManyRecords(uint8_t level_width, uint8_t decimals, std::vector<StoredLevel> levels)
      : Fields{{"F1", 'C', 100, 0}, {"F2", 'C', 100, 0}, {"F12", 'N', level_width, decimals},
               {"F21", 'N', level_width, decimals}},
        Levels(std::move(levels)) {
    RecordLength = 1 + 200 + 2u * level_width;
    HeaderLength = 32 + 32 * Fields.size() + 1;
    const size_t count = kRecordBlockBytes / RecordLength * 2 + 418;
    for (size_t i = 0; i < count; ++i) {
      Records.push_back({"vorto" + std::to_string(i), "Wort" + std::to_string(i), LevelOf(i, 0).Text,
                         LevelOf(i, 1).Text});
      if (i % 5 == 4) Deleted.push_back(static_cast<int>(i + 1));
    }
  }
  const StoredLevel& LevelOf(size_t record_index, int direction_index) const {
    return Levels[(record_index + direction_index) % Levels.size()];
  }
};

// The counts that a walk reading one record at a time from a file cut at
// byte `cut` gives: a level field that lies beyond the cut reads as zero
// bytes, which hold no number, and counts at level 0.
void ExpectCountsOfRecords(const ManyRecords& table, size_t cut) {
  uint16_t expected[3][kLevels] = {};
  for (size_t i = 0; i < table.Records.size(); ++i) {
    const size_t window = table.HeaderLength + i * table.RecordLength + 1;
    for (int d = 0; d < 2; ++d) {
      const size_t field_at = window + 200 + d * table.Fields[2].Length;
      const int level = field_at + table.Fields[2].Length <= cut ? table.LevelOf(i, d).Level : 0;
      if (level >= 0) ++expected[1 + d][level];
    }
  }
  EXPECT_EQ(WordTotal, table.Records.size());
  for (int direction = 1; direction <= 2; ++direction) {
    for (int level = 0; level < kLevels; ++level) {
      EXPECT_EQ(LevelCounts[direction][level], expected[direction][level])
          << "direction " << direction << ", level " << level;
    }
  }
}

// The walk's end: past the last record, which is current and read as
// GoToRecord reads it (its window ends with the end-of-file marker).
void ExpectWalkEnded(const std::string& file, const ManyRecords& table) {
  EXPECT_TRUE(EndOfTable);
  EXPECT_EQ(TableStatus, 0);
  ASSERT_EQ(TheTable.CurrentRecord, static_cast<int32_t>(table.Records.size()));
  const size_t window = table.HeaderLength + (table.Records.size() - 1) * table.RecordLength + 1;
  const std::string expected = file.substr(window, table.RecordLength);
  EXPECT_EQ(std::string(TheTable.RecordBuffer.begin(), TheTable.RecordBuffer.begin() + table.RecordLength), expected);
}

std::vector<ManyRecords> ShapesOfLevelFields() {
  return {ManyRecords(1, 0, {{"3", 3}, {"0", 0}, {"9", 9}, {" ", 0}, {"7", 7}, {"x", 0}, {"1", 1}}),
          ManyRecords(4, 1, {{"2.5", 3}, {"2.4", 2}, {"   3", 3}, {"9.5", -1}, {"    ", 0}, {"-1", -1}, {"0.5", 1}})};
}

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

TEST_F(CountLevelsTest, EveryRecordOfManyBlocksCountsOnceWithItsLevel) {
  for (const ManyRecords& table : ShapesOfLevelFields()) {
    SCOPED_TRACE("level fields " + std::to_string(table.Fields[2].Length) + " wide");
    OpenFreshTable(table.Fields, table.Records, table.Deleted);
    CountLevels();
    ExpectCountsOfRecords(table, SIZE_MAX);
    ExpectWalkEnded(BuildTableBytes(table.Fields, table.Records, true, table.Deleted), table);
    CloseTable(TheTable);
  }
}

TEST_F(CountLevelsTest, ABlockThatCannotBeReadIsCountedRecordByRecord) {
  for (const int failing_read : {1, 2, 3}) {
    for (const ManyRecords& table : ShapesOfLevelFields()) {
      SCOPED_TRACE("read " + std::to_string(failing_read) + " fails, level fields " +
                   std::to_string(table.Fields[2].Length) + " wide");
      OpenFreshTable(table.Fields, table.Records, table.Deleted);
      InstallFaults({.fail_read = failing_read});
      CountLevels();
      ResetSeam();
      ExpectCountsOfRecords(table, SIZE_MAX);
      ExpectWalkEnded(BuildTableBytes(table.Fields, table.Records, true, table.Deleted), table);
      CloseTable(TheTable);
    }
  }
}

TEST_F(CountLevelsTest, ATableShortenedUnderTheCountCountsEveryRecordAsItsReadFindsIt) {
  const ManyRecords table = ShapesOfLevelFields()[0];
  const size_t block_records = kRecordBlockBytes / table.RecordLength;
  const size_t end = table.HeaderLength + table.Records.size() * table.RecordLength + 1;
  struct Cut {
    const char* Where;
    size_t At;  // the file's new length
  };
  const Cut cuts[] = {
      {"inside the first block", table.HeaderLength + 100 * table.RecordLength + 50},
      {"where the second block starts", table.HeaderLength + block_records * table.RecordLength},
      {"between the level fields of a record in the second block",
       table.HeaderLength + (block_records + 7) * table.RecordLength - 1},
      {"before the end-of-file marker", end - 1},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(std::string("cut ") + cut.Where);
    const std::string path = OpenFreshTable(table.Fields, table.Records, table.Deleted);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(cut.At)), 0);
    CountLevels();
    ExpectCountsOfRecords(table, cut.At);
    EXPECT_TRUE(EndOfTable);
    EXPECT_EQ(TheTable.CurrentRecord, static_cast<int32_t>(table.Records.size()));
    WriteFailure = 0;  // the shortened file was noted for the run's end
    CloseTable(TheTable);
  }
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
