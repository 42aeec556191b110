// Opening and closing: what the handle holds after opening, which bytes a
// close rewrites, and how files that cannot be opened leave the handle.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "tests/table/table_test_util.h"

namespace {

// Each pair fills the fields F1, F2, F12 and F21 in that order. The tests below count on exactly
// two records: three appends make five, and record 7 is out of range.
const std::vector<WordPair> kTwoPairs = {{"domo", "Haus", "3", "4"}, {"arbo", "Baum", "1", "9"}};

TEST_F(TableTest, OpeningLoadsTheFirstRecordAndTheFieldList) {
  // Set to the opposite first, so that the false expected below proves that opening resets the
  // flag.
  EndOfTable = true;
  OpenPairs(kTwoPairs);
  EXPECT_EQ(TableStatus, 0);
  EXPECT_FALSE(EndOfTable);
  EXPECT_EQ(table_.CurrentRecord, 1);
  EXPECT_EQ(table_.RecordCount, 2);
  EXPECT_EQ(table_.RecordLength, 83);
  // The header takes 32 + 4 * 32 + 1 = 161 bytes. The last 1 steps over record 1's deletion flag,
  // so DataStart is 162, the first byte of F1, and field offsets count from there.
  EXPECT_EQ(table_.DataStart, 32 + 4 * 32 + 1 + 1);
  EXPECT_EQ(table_.RecordBuffer.size(), 84u);
  EXPECT_EQ(table_.UpdateYear, 99);
  EXPECT_EQ(table_.UpdateMonth, 1);
  EXPECT_EQ(table_.UpdateDay, 1);
  EXPECT_FALSE(table_.Modified);
  ASSERT_EQ(table_.FieldCount, 4);
  const struct {
    const char* name;
    char type;
    int length;
    int offset;
  } expected[] = {{"F1", 'C', 40, 0}, {"F2", 'C', 40, 40}, {"F12", 'N', 1, 80}, {"F21", 'N', 1, 81}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(table_.Fields[i].Name, expected[i].name);
    EXPECT_EQ(table_.Fields[i].FieldType, expected[i].type);
    EXPECT_EQ(table_.Fields[i].Length, expected[i].length);
    EXPECT_EQ(table_.Fields[i].Offset, expected[i].offset);
  }
  EXPECT_EQ(GetText(table_, "F2"), "Haus" + std::string(36, ' '));
  // The window ends with the next record's deletion flag.
  EXPECT_EQ(table_.RecordBuffer[82], ' ');
}

// CurrentRecord is 1 here although no record exists, so only EndOfTable tells an empty table from
// one standing on its first record. A refused write must not set Modified, or the next close would
// rewrite the header.
TEST_F(TableTest, EmptyTableHasNoCurrentRecord) {
  OpenPairs({});
  EXPECT_EQ(TableStatus, 0);
  EXPECT_TRUE(EndOfTable);
  EXPECT_EQ(table_.CurrentRecord, 1);
  EXPECT_EQ(GetText(table_, "F1"), "");
  PutText(table_, "F1", "domo");
  EXPECT_EQ(TableStatus, kNoCurrentRecord);
  EXPECT_FALSE(table_.Modified);
}

TEST_F(TableTest, NameWithoutPointGetsTheExtension) {
  // A point at the end already counts as a suffix, so "vortoj." is opened as it stands, and a
  // suffix in capitals is kept.
  const struct {
    const char* given;
    const char* on_disk;
  } cases[] = {
      {"vortoj", "vortoj.dbf"},
      {"vortoj.", "vortoj."},
      {"VORTOJ.DBF", "VORTOJ.DBF"},
      {"vortoj.txt", "vortoj.txt"},
      // A point in a directory is no suffix: only the last component counts.
      {"dosiero.d/vortoj", "dosiero.d/vortoj.dbf"},
      {"./vortoj", "vortoj.dbf"},
      {"dosiero.d/vortoj.txt", "dosiero.d/vortoj.txt"},
      {"kun spaco", "kun spaco.dbf"},
  };
  EnterScratchDirectory();  // its own path holds points
  std::filesystem::create_directories("dosiero.d");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    WriteFileBytes(c.on_disk, WordTableBytes(kTwoPairs));
    OpenTable(table_, c.given);
    EXPECT_EQ(TableStatus, 0);
    EXPECT_EQ(table_.RecordCount, 2);
    CloseTable(table_);
    // Removed so that no later case can pass by opening a file that an earlier one left behind.
    std::filesystem::remove(c.on_disk);
  }
}

// The handle is filled from a good table first, so the zeros and the empty buffer show that a
// failed opening clears what the handle held before.
TEST_F(TableTest, MissingFileLeavesTheHandleClearedAndIsNeverCreated) {
  OpenPairs(kTwoPairs);
  const std::string missing = directory_ + "/mankas";
  EndOfTable = false;
  OpenTable(table_, missing);
  EXPECT_EQ(TableStatus, ENOENT);
  EXPECT_FALSE(EndOfTable);  // keeps its value
  EXPECT_LT(table_.TableFile, 0);
  EXPECT_EQ(table_.FieldCount, 0);
  EXPECT_EQ(table_.RecordCount, 0);
  EXPECT_TRUE(table_.RecordBuffer.empty());
  EXPECT_FALSE(std::filesystem::exists(missing + ".dbf"));
}

// The steps build on each other: the append changes the handle even though its write fails, and
// the later move and close meet that changed state.
TEST_F(TableTest, EveryOperationOnAFailedOpeningFindsNothing) {
  OpenTable(table_, directory_ + "/mankas");
  GoToRecord(table_, 1);
  EXPECT_EQ(TableStatus, kRecordOutOfRange);
  NextRecord(table_);
  EXPECT_TRUE(EndOfTable);
  EXPECT_EQ(GetText(table_, "F1"), "");
  EXPECT_EQ(TableStatus, kNoSuchField);
  // The handle now lacks both a current record and fields. PutText reports the missing record,
  // PutValue the missing field.
  PutText(table_, "F1", "x");
  EXPECT_EQ(TableStatus, kNoCurrentRecord);
  PutValue(table_, "F12", FieldValue{"", 1, false});
  EXPECT_EQ(TableStatus, kNoSuchField);
  AppendRecord(table_);
  EXPECT_EQ(TableStatus, kFileNotOpen);
  EXPECT_EQ(table_.RecordCount, 1);
  EXPECT_EQ(table_.CurrentRecord, 1);
  EXPECT_TRUE(table_.Modified);
  // The same move was out of range above, when the count was 0. The failed append raised it to 1,
  // so the move now passes the range check and fails at the file instead.
  GoToRecord(table_, 1);
  EXPECT_EQ(TableStatus, kFileNotOpen);
  CloseTable(table_);
  EXPECT_EQ(TableStatus, kFileNotOpen);
  EXPECT_FALSE(std::filesystem::exists(directory_ + "/mankas.dbf"));
}

TEST_F(TableTest, DirectoryCannotBeOpenedAsATable) {
  EnterScratchDirectory();
  std::filesystem::create_directories("dosierujo.dbf");
  OpenTable(table_, "dosierujo");
  EXPECT_EQ(TableStatus, EISDIR);
  EXPECT_LT(table_.TableFile, 0);
}

TEST_F(TableTest, TableOnlyReadIsLeftByteIdentical) {
  OpenPairs(kTwoPairs);
  FieldValue value{"", 0, false};
  EndOfTable = false;
  GoToRecord(table_, 1);
  while (!EndOfTable) {
    GetValue(table_, "F12", value);
    GetValue(table_, "F1", value);
    GetText(table_, "F2");
    NextRecord(table_);
  }
  GoToRecord(table_, 2);
  // Record 7 of 2 is a failed move. It must not mark the table as modified, and the status 0
  // expected after the close shows that CloseTable sets its own status.
  GoToRecord(table_, 7);
  CloseTable(table_);
  EXPECT_EQ(TableStatus, 0);
  EXPECT_EQ(FileNow(), original_);
}

TEST_F(TableTest, CloseAfterAWriteRewritesOnlyDateAndCount) {
  OpenPairs(kTwoPairs);
  GoToRecord(table_, 2);
  PutValue(table_, "F21", FieldValue{"", 5, false});
  CloseTable(table_);
  EXPECT_EQ(TableStatus, 0);
  std::string expected = original_;
  // The header date is year, month, day in one byte each, with the year counted from 1900: 101, 3,
  // 5 is 5 March 2001.
  expected[1] = 101;
  expected[2] = 3;
  expected[3] = 5;
  // F21 of record 2: 162 + 83 + 81 = byte 326. DataStart and RecordLength are read after the
  // close, which therefore has to leave them in the handle.
  expected[table_.DataStart + table_.RecordLength + 81] = '5';
  EXPECT_EQ(FileNow(), expected);
  EXPECT_TRUE(table_.Modified);  // left as it was
}

TEST_F(TableTest, CloseWritesTheHandlesRecordCount) {
  std::string bytes = WordTableBytes(kTwoPairs);
  bytes[0] = static_cast<char>(0x83);                        // another version byte
  for (int at = 12; at < 32; ++at) bytes[at] = static_cast<char>(at);  // reserved bytes in use
  OpenBytes(bytes);
  AppendRecord(table_);
  AppendRecord(table_);
  AppendRecord(table_);
  CloseTable(table_);
  const std::string now = FileNow();
  // The count is four bytes with the lowest first, so 2 + 3 = 5 records are stored as 5, 0, 0, 0.
  // The version byte and bytes 8 to 31 must come through unchanged.
  EXPECT_EQ(static_cast<uint8_t>(now[4]), 5);
  EXPECT_EQ(now.substr(5, 3), std::string(3, '\0'));
  EXPECT_EQ(now.substr(0, 1), bytes.substr(0, 1));
  EXPECT_EQ(now.substr(8, 24), bytes.substr(8, 24));
}

// One unsigned byte holds the year, so 2155 - 1900 = 255 is the last that fits. The casts matter
// because a plain char may be signed and would give 255 back as -1.
TEST_F(TableTest, YearsAfter1999AreCountedFrom1900) {
  const struct {
    int year;
    uint8_t byte;
  } cases[] = {{1999, 99}, {2000, 100}, {2024, 124}, {2155, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    StopClockAt({c.year, 12, 31});
    OpenPairs(kTwoPairs);
    // F1 of record 1 already holds this word. Writing equal text still counts as a change, so the
    // close stamps the date.
    PutText(table_, "F1", "domo");
    CloseTable(table_);
    const std::string now = FileNow();
    EXPECT_EQ(static_cast<uint8_t>(now[1]), c.byte);
    EXPECT_EQ(now[2], 12);
    EXPECT_EQ(now[3], 31);
  }
}

TEST_F(TableTest, SecondCloseReportsNotOpenAndClosesNothing) {
  OpenPairs(kTwoPairs);
  CloseTable(table_);
  EXPECT_EQ(TableStatus, 0);
  EXPECT_LT(table_.TableFile, 0);
  EXPECT_TRUE(table_.RecordBuffer.empty());
  // Installed after the first close, so the counter sees only the second. Closing an old
  // descriptor number again could close another file that has since been given it.
  InstallFaults({});
  CloseTable(table_);
  EXPECT_EQ(TableStatus, kFileNotOpen);
  EXPECT_EQ(Faults.closes, 0);
}

TEST_F(TableTest, ClosedHandleCanBeOpenedAgain) {
  OpenPairs(kTwoPairs);
  AppendRecord(table_);
  CloseTable(table_);
  OpenTable(table_, path_);
  EXPECT_EQ(TableStatus, 0);
  // Count and date now come from the header that the close wrote: 2 + 1 records, and year 101 in
  // place of the original 99.
  EXPECT_EQ(table_.RecordCount, 3);
  EXPECT_FALSE(table_.Modified);
  EXPECT_EQ(table_.UpdateYear, 101);
}

}  // namespace

namespace {

TEST(TableStatusText, NamesTheCauseOfEachStatus) {
  // The text for kNotATable ends with whatever this global holds, so it has to be set before the
  // cases are run.
  TableRefusal = "the table has more than 50 fields";
  const struct {
    int16_t status;
    std::string text;
  } cases[] = {
      {0, "no error"},
      {kRecordOutOfRange, "record number out of range"},
      {kNoSuchField, "the table has no field of that name"},
      {kNoCurrentRecord, "there is no current record to write into"},
      {kShortRead, "the file ended before the bytes asked for (short read)"},
      {kShortWrite, "fewer bytes were written than asked (short write; is the disk full?)"},
      {kFileNotOpen, "the table's file is not open"},
      {kNotATable, "not a table this program can use: the table has more than 50 fields"},
      {ENOENT, std::strerror(ENOENT)},
      {ENOSPC, std::strerror(ENOSPC)},
      {-9, "unknown status -9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(DescribeTableStatus(c.status), c.text);
  }
}

}  // namespace
