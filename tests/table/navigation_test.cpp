// Moving between records: range checks, the end of a walk, and one read of
// the record window per move.
#include <climits>

#include "tests/table/table_test_util.h"

namespace {

// Opens small tables and moves through them with GoToRecord and NextRecord, checking the shared
// globals TableStatus and EndOfTable and the handle's CurrentRecord and RecordBuffer. GoToRecord
// takes numbers from 1 to the record count and leaves EndOfTable as it was; NextRecord sets it
// when no record follows. A walk therefore clears EndOfTable itself before it starts. The later
// tests put InstallFaults between the table and its file, to count reads or to make one fail.
const std::vector<WordPair> kThree = {
    {"unu", "eins", "1", "1"}, {"du", "zwei", "2", "2"}, {"tri", "drei", "3", "3"}};

TEST_F(TableTest, RecordNumberOutOfRangeChangesNothing) {
  OpenPairs(kThree);
  GoToRecord(table_, 2);
  const std::vector<uint8_t> buffer = table_.RecordBuffer;
  for (int32_t k : {0, -1, INT32_MIN, 4, INT32_MAX}) {
    SCOPED_TRACE(k);
    // Both values are tried, since a refused move that set or cleared the flag would go unseen if
    // it already had that value.
    for (bool end : {false, true}) {
      EndOfTable = end;
      GoToRecord(table_, k);
      EXPECT_EQ(TableStatus, kRecordOutOfRange);
      EXPECT_EQ(table_.CurrentRecord, 2);
      EXPECT_EQ(table_.RecordBuffer, buffer);
      EXPECT_EQ(EndOfTable, end);
    }
  }
}

TEST_F(TableTest, EmptyTableEndsTheWalkAtOnce) {
  OpenPairs({});
  EndOfTable = false;
  GoToRecord(table_, 1);
  EXPECT_EQ(TableStatus, kRecordOutOfRange);
  EXPECT_FALSE(EndOfTable);
  NextRecord(table_);
  EXPECT_TRUE(EndOfTable);
  EXPECT_EQ(TableStatus, 0);
}

TEST_F(TableTest, NextRecordOnTheLastRecordSetsEndOfTableAndStays) {
  OpenPairs(kThree);
  GoToRecord(table_, 3);
  const std::vector<uint8_t> buffer = table_.RecordBuffer;
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    // A stale status, so that the 0 below must come from NextRecord itself, which has no read to
    // report on here.
    TableStatus = 42;
    NextRecord(table_);
    EXPECT_TRUE(EndOfTable);
    EXPECT_EQ(TableStatus, 0);
    EXPECT_EQ(table_.CurrentRecord, 3);
    EXPECT_EQ(table_.RecordBuffer, buffer);
  }
}

TEST_F(TableTest, GoToRecordAfterTheWalkKeepsEndOfTable) {
  OpenPairs(kThree);
  EndOfTable = false;
  GoToRecord(table_, 1);
  while (!EndOfTable) NextRecord(table_);
  GoToRecord(table_, 1);
  EXPECT_EQ(TableStatus, 0);
  EXPECT_TRUE(EndOfTable);
  EXPECT_EQ(GetText(table_, "F1").substr(0, 3), "unu");
}

TEST_F(TableTest, WalkVisitsEveryRecordOnceInFileOrder) {
  OpenPairs(kThree);
  std::string order;
  EndOfTable = false;
  GoToRecord(table_, 1);
  while (!EndOfTable) {
    order += GetText(table_, "F12");
    NextRecord(table_);
  }
  EXPECT_EQ(order, "123");
}

TEST_F(TableTest, EachMoveIsOneReadOfTheRecordWindow) {
  OpenPairs(kThree);
  // An empty plan fails nothing but counts the calls. It is installed after the opening, whose own
  // reads would spoil the count.
  InstallFaults({});
  const struct {
    const char* move;
    int32_t k;  // 0: NextRecord
  } moves[] = {{"go to 3", 3}, {"go to 3 again", 3}, {"go to 1", 1}, {"next", 0}, {"next", 0}};
  int reads = 0;
  for (const auto& m : moves) {
    SCOPED_TRACE(m.move);
    if (m.k) GoToRecord(table_, m.k);
    if (!m.k) NextRecord(table_);
    EXPECT_EQ(Faults.reads, ++reads);
    EXPECT_EQ(Faults.last_read_count, table_.RecordLength);
    EXPECT_EQ(Faults.last_read_position,
              table_.DataStart + off_t{table_.CurrentRecord - 1} * table_.RecordLength);
  }
  NextRecord(table_);  // on the last record: nothing is read
  EXPECT_EQ(Faults.reads, reads);
  EXPECT_EQ(Faults.writes, 0);
}

TEST_F(TableTest, GoingToTheCurrentRecordReadsTheFileAgain) {
  OpenPairs(kThree);
  GoToRecord(table_, 2);
  std::string bytes = FileNow();
  // 162 + 83 + 80 = 325, the single digit of F12 in record 2.
  bytes[table_.DataStart + table_.RecordLength + 80] = '7';  // changed behind our back
  WriteFileBytes(path_, bytes);
  GoToRecord(table_, 2);
  EXPECT_EQ(GetText(table_, "F12"), "7");
}

TEST_F(TableTest, ReadFailureStillMovesToTheRecord) {
  OpenPairs(kThree);
  InstallFaults({.fail_read = 1});
  GoToRecord(table_, 3);
  EXPECT_EQ(TableStatus, EIO);
  EXPECT_EQ(table_.CurrentRecord, 3);
  InstallFaults({.fail_read = 1});
  EndOfTable = false;
  NextRecord(table_);
  EXPECT_EQ(TableStatus, 0);  // already on the last record: nothing read
  EXPECT_TRUE(EndOfTable);
  // This read uses up the failure that the move above left unspent. The status is not checked;
  // CurrentRecord becomes 1 all the same, which is what the next step needs.
  GoToRecord(table_, 1);
  InstallFaults({.fail_read = 1, .short_transfer = true});
  NextRecord(table_);
  EXPECT_EQ(TableStatus, kShortRead);
  EXPECT_EQ(table_.CurrentRecord, 2);
}

}  // namespace
