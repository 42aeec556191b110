// The records a table file holds, against the count its header states, and
// the append that another program's growth of the file stops.
#include <gtest/gtest.h>

#include <unistd.h>

#include "table/record_count.h"
#include "tests/table/table_test_util.h"

namespace {

// Compares the record count in a table's header with the whole records the file really holds, and
// checks when appends and other writes are refused. CountRecordsPresent works on a read-only
// opening as well as on an open handle; it returns 0 or an error number and gives the count
// through its last argument. The write tests watch two globals: TableStatus follows the latest
// call, while WriteFailure keeps the first failed write until it is cleared. They also compare the
// file's bytes, to show that a refused write left them alone.
const std::vector<WordPair> kThree = {{"hundo", "Hund", "1", "1"}, {"kato", "Katze", "1", "1"},
                                      {"birdo", "Vogel", "1", "1"}};
// F1 C(40), F2 C(40), F12 N(1), F21 N(1) with the deletion flag: 83 bytes.
constexpr size_t kRecordLength = 83;
// 161 bytes, so three records end at 161 + 3 * 83 = 410, where the end marker stands in a complete
// file.
constexpr size_t kHeaderLength = 32 + 4 * 32 + 1;

struct CountCase {
  const char* what;        // the shape of the file
  int32_t counted;         // the count written into the header
  std::string tail;        // what replaces everything after the three records
  int32_t present;         // the whole records the file holds
};

TEST_F(TableTest, RecordsPresentAreTheWholeRecordsBeforeTheEndMarker) {
  // Cut at byte 410, before the end marker, so that the tail of each case decides what follows the
  // records.
  const std::string records_only = WordTableBytes(kThree).substr(0, kHeaderLength + 3 * kRecordLength);
  const std::string one_record(kRecordLength, ' ');
  // Neither the header's count nor the file's size decides alone. A count of 2 with a fourth
  // record before the marker gives 4, while two stale records behind the marker add nothing to 3.
  const CountCase cases[] = {
      {"count agrees, marker", 3, "\x1A", 3},
      {"count agrees, no marker", 3, "", 3},
      {"count agrees, bytes after the records that make no record", 3, "12345", 3},
      {"count agrees, stale records after the marker", 3, "\x1A" + one_record + one_record, 3},
      {"count larger, file cut short", 5, "\x1A", 3},
      {"count of 65535 on three records", 65535, "\x1A", 3},
      {"count larger, no marker", 4, "", 3},
      {"count smaller, writer died before the header", 1, "\x1A", 3},
      {"count of 0, three records", 0, "", 3},
      {"count smaller, a record after the records and then the marker", 2, one_record + "\x1A", 4},
      {"count negative", -1, "\x1A", 3},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = records_only + c.tail;
    // The cast stores -1 as 0xFFFFFFFF, which fills all four count bytes.
    SetUInt32At(bytes, 4, static_cast<uint32_t>(c.counted));
    const std::string path = directory_ + "/count.dbf";
    WriteFileBytes(path, bytes);
    ReadOnlyTable table;
    ASSERT_TRUE(OpenReadOnlyTable(table, path));
    // A value no case expects, so that a call which returned 0 without setting it would be
    // noticed.
    int32_t present = -7;
    EXPECT_EQ(CountRecordsPresent(table.File.Descriptor, table.Layout, present), 0);
    EXPECT_EQ(present, c.present);
    CloseReadOnlyTable(table);
    EXPECT_EQ(ReadFileBytes(path), bytes);
  }
}

TEST_F(TableTest, AnAgreeingCountIsJudgedWithoutReadingTheFile) {
  OpenPairs(kThree);
  InstallFaults({});
  int32_t present = 0;
  EXPECT_EQ(CountRecordsPresent(table_, present), 0);
  EXPECT_EQ(present, 3);
  // The file has 410 + 1 bytes, with no room for a fourth record, so the count and the size settle
  // the matter.
  EXPECT_EQ(Faults.reads, 0);
}

TEST_F(TableTest, AFailedReadWhileCountingIsReported) {
  std::string bytes = WordTableBytes(kThree);
  // A count of 1 on three records leaves bytes to be looked at, so there is a read that can fail;
  // with an agreeing count there was none.
  SetUInt32At(bytes, 4, 1);
  OpenBytes(bytes);
  InstallFaults({.fail_read = 1});
  int32_t present = 0;
  EXPECT_EQ(CountRecordsPresent(table_, present), EIO);
}

TEST(CountDisagreementTest, SaysBothNumbers) {
  EXPECT_EQ(DescribeCountDisagreement(9, 12), "the header counts 9 records, but the file holds 12 whole records");
  // Only the number 1 takes the singular; 0 is worded like the larger numbers.
  EXPECT_EQ(DescribeCountDisagreement(1, 0), "the header counts 1 record, but the file holds 0 whole records");
  EXPECT_EQ(DescribeCountDisagreement(0, 1), "the header counts 0 records, but the file holds 1 whole record");
}

TEST_F(TableTest, AnAppendAfterAnotherProgramAppendedIsRefused) {
  OpenPairs(kThree);
  // Another program appends a record of its own where the marker was.
  std::string theirs = " " + std::string("alia") + std::string(kRecordLength - 5, ' ') + "\x1A";
  // Byte 410, where the next append of this handle would go as well.
  const off_t at = static_cast<off_t>(kHeaderLength + 3 * kRecordLength);
  // Written past the table's own functions, so the handle still counts three records while the
  // file has grown from 411 to 494 bytes.
  ASSERT_EQ(pwrite(table_.TableFile, theirs.data(), theirs.size(), at), static_cast<ssize_t>(theirs.size()));
  const std::string before = FileNow();
  AppendRecord(table_);
  EXPECT_EQ(TableStatus, kTableGrown);
  EXPECT_EQ(WriteFailure, kTableGrown);
  EXPECT_EQ(table_.RecordCount, 3);
  PutText(table_, "F1", "domo");
  // The refused append leaves no current record. Text meant for the new record therefore cannot
  // land in an old one.
  EXPECT_EQ(TableStatus, kNoCurrentRecord);
  EXPECT_EQ(WriteFailure, kTableGrown) << "the append's refusal is what the learner is told";
  EXPECT_EQ(FileNow(), before) << "their record is left as it is";
  EXPECT_EQ(DescribeTableStatus(kTableGrown), "another program wrote to the file");
}

TEST_F(TableTest, AppendsGoOnOverBytesTheFileHadAtOpening) {
  // Trailing bytes that were there when the table was opened are no other
  // program's record; a table without its marker grows by the marker.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"bytes after the marker", WordTableBytes(kThree) + std::string(2 * kRecordLength, 'x')},
      {"no marker", WordTableBytes(kThree).substr(0, kHeaderLength + 3 * kRecordLength)}};
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // Cleared by hand for each case, or a failure kept from an earlier one would be blamed on this
    // one.
    WriteFailure = 0;
    OpenBytes(bytes);
    AppendRecord(table_);
    EXPECT_EQ(TableStatus, 0);
    // The first append has made the file longer. A second one shows that the handle takes its own
    // growth into account and does not mistake it for another program's.
    AppendRecord(table_);
    EXPECT_EQ(TableStatus, 0);
    EXPECT_EQ(table_.RecordCount, 5);
    EXPECT_EQ(WriteFailure, 0);
    CloseTable(table_);
  }
}

TEST_F(TableTest, AWriteThatCannotBeMadeIsAFailedWrite) {
  struct Case {
    const char* what;
    void (*write)(WordTable&);
    int16_t status;
  };
  const Case cases[] = {
      {"text into a field the table lacks", [](WordTable& t) { PutText(t, "F9", "x"); }, kNoSuchField},
      {"value into a field the table lacks", [](WordTable& t) { PutValue(t, "F9", FieldValue{"", 1, false}); },
       kNoSuchField},
      {"text with no current record",
       [](WordTable& t) {
         // The table does hold records; only the handle's position is taken away, so the missing
         // record is the one reason to refuse.
         t.CurrentRecord = 0;
         PutText(t, "F1", "x");
       },
       kNoCurrentRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenPairs(kThree);
    WriteFailure = 0;
    c.write(table_);
    EXPECT_EQ(TableStatus, c.status);
    // A write refused before it reaches the file is kept in WriteFailure too, just like one that
    // fails on disk.
    EXPECT_EQ(WriteFailure, c.status);
    CloseTable(table_);
    // The refused write has not marked the table as modified, so even the date in the header is
    // the old one.
    EXPECT_EQ(FileNow(), original_);
  }
}

}  // namespace
