// Appending whole records in one block: what reaches the header's count
// when a write of the block, of its marker or of the count fails.
#include "table/record_count.h"
#include "tests/table/table_test_util.h"

namespace {

const std::vector<WordPair> kTwo = {{"domo", "Haus", "3", "4"}, {"arbo", "Baum", "1", "9"}};
const std::vector<WordPair> kFour = {
    {"unu", "eins", "1", "1"}, {"du", "zwei", "2", "2"}, {"tri", "drei", "3", "3"}, {"kvar", "vier", "4", "4"}};
constexpr size_t kHeaderLength = 161;
constexpr size_t kRecordLength = 83;

// The records of a table built from `pairs`, without header and marker.
std::string RecordBytes(const std::vector<WordPair>& pairs) {
  const std::string table = WordTableBytes(pairs);
  return table.substr(kHeaderLength, pairs.size() * kRecordLength);
}

struct BlockCase {
  const char* Name;       // which write fails
  int Records;            // how many of kFour the block holds
  int FailingWrite;       // 0 for none; 1 the block, 2 the block's first byte behind it, 3 the count
  bool ShortTransfer;     // cut short (to half its bytes) instead of failing
  int32_t Appended;       // records appended and counted
  int16_t Status;         // TableStatus afterwards
};

const BlockCase kBlockCases[] = {
    {"every write succeeds", 4, 0, false, 4, 0},
    {"the block fails", 4, 1, false, 0, ENOSPC},
    {"the block is cut after two whole records", 4, 1, true, 2, kShortWrite},
    {"a block of one record is cut inside it", 1, 1, true, 0, kShortWrite},
    {"the first byte fails after the block", 4, 2, false, 0, ENOSPC},
    {"the count fails after the whole block", 4, 3, false, 0, ENOSPC},
    {"the count is cut short after the whole block", 4, 3, true, 0, kShortWrite},
};

TEST_F(TableTest, BlockOfRecordsIsCountedOnlyAsFarAsItReachedTheFileWhole) {
  for (const BlockCase& c : kBlockCases) {
    SCOPED_TRACE(c.Name);
    OpenPairs(kTwo);
    WriteFailure = 0;
    const std::string block = RecordBytes(std::vector<WordPair>(kFour.begin(), kFour.begin() + c.Records));
    FaultPlan plan;
    plan.fail_write = c.FailingWrite;
    plan.error = ENOSPC;
    plan.short_transfer = c.ShortTransfer;
    InstallFaults(plan);
    TableStatus = 12345;  // the block reports by what it returns, not through the shared status
    int32_t appended = -1;
    const int16_t status = AppendRecordBlock(table_, reinterpret_cast<const uint8_t*>(block.data()), c.Records, appended);
    ResetSeam();
    EXPECT_EQ(appended, c.Appended);
    EXPECT_EQ(status, c.Status);
    EXPECT_EQ(TableStatus, 12345);
    EXPECT_EQ(WriteFailure, c.Status);
    EXPECT_EQ(table_.RecordCount, 2 + c.Appended);
    EXPECT_EQ(table_.CurrentRecord, 0) << "no current record for a field write to land in";
    // Before the close the header already counts what was appended, and
    // the marker stands behind it: a run killed now leaves a sound table.
    const size_t records = 2 + static_cast<size_t>(c.Appended);
    std::vector<WordPair> expected = kTwo;
    expected.insert(expected.end(), kFour.begin(), kFour.begin() + c.Appended);
    const std::string whole = WordTableBytes(expected);
    const std::string file = FileNow();
    ASSERT_GT(file.size(), kHeaderLength + records * kRecordLength);
    EXPECT_EQ(file.substr(0, whole.size()), whole);
    CloseTable(table_);
    EXPECT_EQ(FileNow().substr(4, whole.size() - 4), whole.substr(4)) << "the close changes only the date";
  }
}

// A run killed after any write of a block leaves a table that every reader
// reads alike: the old records, or the new ones. Killed after the first
// byte and before the count, the old records are followed by whole ones
// that no header counts: readers read the old records, and the trainer and
// check refuse the table, naming the records that repair counts. Never is
// a record counted whose deletion flag is the end-of-file marker, where
// dbfread ends the table and python3-dbf refuses it.
TEST_F(TableTest, BlockKilledAfterAnyWriteLeavesATableEveryReaderReadsAlike) {
  struct Landing {
    int Writes;         // writes that reached the file before the kill
    int32_t Counted;    // the header's count afterwards
    int32_t Present;    // whole records before the marker
  };
  for (const Landing landing : {Landing{0, 2, 2}, Landing{1, 2, 2}, Landing{2, 2, 6}, Landing{3, 6, 6}}) {
    SCOPED_TRACE(landing.Writes);
    OpenPairs(kTwo);
    const std::string block = RecordBytes(kFour);
    // Writes after the first `landing` pretend to succeed without reaching
    // the file: what a run killed after that many writes leaves.
    InstallFaults({.writes_lost = true, .fail_kind = FileCall::kWriteAt, .fail_call = landing.Writes + 1,
                   .stays_failed = true});
    int32_t appended = 0;
    AppendRecordBlock(table_, reinterpret_cast<const uint8_t*>(block.data()), 4, appended);
    CloseTable(table_);  // its header write does not land either: the run was killed
    RemoveFaults();
    ReadOnlyTable left;
    ASSERT_TRUE(OpenReadOnlyTable(left, path_));
    EXPECT_EQ(left.Layout.RecordCount, landing.Counted);
    int32_t present = -1;
    EXPECT_EQ(CountRecordsPresent(left.File.Descriptor, left.Layout, present), 0);
    EXPECT_EQ(present, landing.Present);
    const std::string file = FileNow();
    for (int32_t k = 1; k <= left.Layout.RecordCount; ++k) {
      EXPECT_EQ(file[kHeaderLength + size_t(k - 1) * kRecordLength], ' ') << "the flag of counted record " << k;
    }
    CloseReadOnlyTable(left);
  }
}

TEST_F(TableTest, EmptyBlockWritesNothing) {
  OpenPairs(kTwo);
  InstallFaults({});
  int32_t appended = -1;
  EXPECT_EQ(AppendRecordBlock(table_, nullptr, 0, appended), 0);
  EXPECT_EQ(appended, 0);
  EXPECT_EQ(Faults.writes, 0);
  EXPECT_EQ(FileNow(), original_);
}

// After a block there is no current record: the fields read as of no
// record, empty and with TableStatus as it was, never the text of the
// record that was current before.
TEST_F(TableTest, AfterABlockNoFieldReadsThePreviousRecord) {
  OpenPairs(kTwo);
  ASSERT_EQ(GetText(table_, "F1").substr(0, 4), "domo");
  const std::string block = RecordBytes(kFour);
  int32_t appended = 0;
  ASSERT_EQ(AppendRecordBlock(table_, reinterpret_cast<const uint8_t*>(block.data()), 4, appended), 0);
  ASSERT_EQ(appended, 4);
  TableStatus = 12345;
  EXPECT_EQ(GetText(table_, "F1"), "");
  EXPECT_EQ(TableStatus, 12345);
  FieldValue value{"kept", 7.0, true};
  GetValue(table_, "F12", value);
  EXPECT_EQ(value.Number, 7.0);
  EXPECT_EQ(TableStatus, 12345);
  CloseTable(table_);
}

}  // namespace

// The calls beyond the trainer's own report by what they return and leave
// the shared TableStatus as it was, so that the tool's threads and checks
// judge the very call they made.
TEST_F(TableTest, CallsBeyondTheTrainersOwnReturnTheirStatus) {
  OpenPairs(kTwo);
  const std::string block = RecordBytes(kFour);
  int32_t appended = 0;
  ASSERT_EQ(AppendRecordBlock(table_, reinterpret_cast<const uint8_t*>(block.data()), 4, appended), 0);
  TableStatus = 12345;
  std::string bytes;
  EXPECT_EQ(FormFieldBytes(table_, "F9", FieldValue{"x", 0, false}, bytes), kNoSuchField);
  EXPECT_EQ(FormFieldBytes(table_, "F12", FieldValue{"", 3, false}, bytes), 0);
  EXPECT_EQ(FieldIndex(table_, "F9"), -1);
  EXPECT_EQ(PutRecordFields(table_, table_.RecordBuffer), kNoCurrentRecord) << "no current record after a block";
  EXPECT_EQ(TableStatus, 12345);
  GoToRecord(table_, 1);
  TableStatus = 12345;
  FaultPlan plan;
  plan.fail_write = 1;
  plan.error = ENOSPC;
  InstallFaults(plan);
  EXPECT_EQ(PutRecordFields(table_, table_.RecordBuffer), ENOSPC);
  RemoveFaults();
  EXPECT_EQ(TableStatus, 12345);
  CloseTable(table_);
}
