// Reading records many at a time: a block gives each record to the handle
// as GoToRecord gives it, in one read, and fails as GoToRecord fails.
#include "table/record_blocks.h"

#include <algorithm>

#include "tests/table/table_test_util.h"

namespace {

// Reads runs of records into a RecordBlock with one file read and loads them from there into the
// handle, where GetText sees them as after GoToRecord. ReadRecordBlock checks the range and fills
// the block; LoadBlockRecord then copies one record out and sets CurrentRecord. A failed read
// leaves the block empty, so later loads from it are out of range. ForEachRecordInBlocks joins
// these steps into a walk over the table.
const std::vector<WordPair> kThree = {
    {"domo", "Haus", "3", "4"}, {"arbo", "Baum", "1", "9"}, {"hundo", "Hund", "0", "2"}};
constexpr size_t kHeaderLength = 161;
constexpr size_t kRecordLength = 83;

TEST_F(TableTest, BlockRecordReadsAsTheRecordThatGoToRecordLoads) {
  std::string bytes = WordTableBytes(kThree);
  bytes[kHeaderLength + kRecordLength] = '*';  // record 2 flagged deleted
  OpenBytes(bytes);
  InstallFaults(FaultPlan{});
  RecordBlock block;
  ASSERT_EQ(ReadRecordBlock(table_, 1, 3, block), 0);
  EXPECT_EQ(Faults.reads, 1) << "one read for the whole block";
  EXPECT_EQ(Faults.last_read_position, static_cast<off_t>(kHeaderLength));
  EXPECT_EQ(Faults.last_read_count, 3 * kRecordLength);
  ResetSeam();
  for (int32_t k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    GoToRecord(table_, k);
    const std::vector<uint8_t> loaded(table_.RecordBuffer.begin(), table_.RecordBuffer.begin() + kRecordLength - 1);
    const std::string words = GetText(table_, "F1") + GetText(table_, "F2") + GetText(table_, "F12");
    table_.CurrentRecord = 0;
    EXPECT_EQ(LoadBlockRecord(table_, block, k), 0);
    EXPECT_EQ(table_.CurrentRecord, k);
    EXPECT_EQ(std::vector<uint8_t>(table_.RecordBuffer.begin(), table_.RecordBuffer.begin() + kRecordLength - 1),
              loaded);
    EXPECT_EQ(GetText(table_, "F1") + GetText(table_, "F2") + GetText(table_, "F12"), words);
    EXPECT_EQ(BlockRecordFlag(block, k), k == 2 ? '*' : ' ');
  }
}

struct BlockReadCase {
  const char* Name;      // what is asked of the block read
  int32_t First;         // its first record
  int32_t Count;         // how many records
  size_t CutFileTo;      // bytes the file keeps after opening, 0 for all
  int FailingRead;       // 0 for none, 1 for the block's read
  int16_t Status;        // the status the read returns
};

// In the last row the file keeps 161 + 2 * 83 + 10 = 337 bytes, so records 1 and 2 are whole and
// record 3 has 10 of its 83. The whole block fails, not just its last record.
const BlockReadCase kBlockReadCases[] = {
    {"records 2 and 3", 2, 2, 0, 0, 0},
    {"no records", 1, 0, 0, 0, 0},
    {"record 0", 0, 1, 0, 0, kRecordOutOfRange},
    {"past the count", 2, 3, 0, 0, kRecordOutOfRange},
    {"the read fails", 1, 3, 0, 1, EIO},
    {"the file ends inside record 3", 1, 3, kHeaderLength + 2 * kRecordLength + 10, 0, kTableShortened},
};

TEST_F(TableTest, BlockReadFailsAsAMoveToItsRecordsWould) {
  for (const BlockReadCase& c : kBlockReadCases) {
    SCOPED_TRACE(c.Name);
    OpenPairs(kThree);
    if (c.CutFileTo != 0) std::filesystem::resize_file(path_, c.CutFileTo);
    FaultPlan plan;
    plan.fail_read = c.FailingRead;
    InstallFaults(plan);
    RecordBlock block;
    TableStatus = 12345;
    EXPECT_EQ(ReadRecordBlock(table_, c.First, c.Count, block), c.Status);
    ResetSeam();
    EXPECT_EQ(TableStatus, 12345) << "the read touches nothing but its block";
    EXPECT_EQ(block.Count, c.Status == 0 ? c.Count : 0);
    EXPECT_EQ(BlockHolds(block, c.First), c.Status == 0 && c.Count > 0);
    table_.CurrentRecord = 0;
    EXPECT_EQ(LoadBlockRecord(table_, block, 3), c.Status == 0 && c.Count > 0 ? 0 : kRecordOutOfRange);
    CloseTable(table_);
  }
}

TEST_F(TableTest, BlockOfNoRecordsOfAnEmptyTableReadsNothing) {
  OpenPairs({});
  InstallFaults(FaultPlan{});
  RecordBlock block;
  EXPECT_EQ(ReadRecordBlock(table_, 1, 0, block), 0);
  EXPECT_EQ(block.Count, 0);
  EXPECT_EQ(Faults.reads, 0);
  int32_t failed = 0;
  EXPECT_EQ(ForEachRecordInBlocks(table_, 0, failed, [](int32_t, uint8_t) { FAIL() << "no record"; }), 0);
}

TEST_F(TableTest, BlockWalkVisitsEveryRecordAndNamesTheBlockThatFails) {
  OpenPairs(kThree);
  std::string seen;
  int32_t failed = 0;
  EXPECT_EQ(ForEachRecordInBlocks(table_, 3, failed, [&](int32_t k, uint8_t flag) {
    seen += std::to_string(k) + static_cast<char>(flag) + GetText(table_, "F2").substr(0, 4) + ";";
  }), 0);
  EXPECT_EQ(seen, "1 Haus;2 Baum;3 Hund;");
  FaultPlan plan;
  plan.fail_read = 1;
  InstallFaults(plan);
  EXPECT_EQ(ForEachRecordInBlocks(table_, 3, failed, [](int32_t, uint8_t) { FAIL() << "nothing was read"; }), EIO);
  EXPECT_EQ(failed, 1);
}

// A block's memory below and from the huge-page size on (2 MiB) comes
// from two allocators: each holds its bytes as a vector grows and shrinks
// across that size, and gives them back to the one it took them from (the
// sanitized build sees a mismatch).
TEST(BlockBytesTest, MemoryOnBothSidesOfTheHugePageSizeHoldsItsBytes) {
  constexpr size_t kHuge = size_t{2} << 20;
  const size_t sizes[] = {1, 4096, kHuge - 1, kHuge, kHuge + 1, 5439567};
  for (const size_t size : sizes) {
    SCOPED_TRACE(size);
    RecordBytesBuffer bytes;
    bytes.resize(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    bytes.resize(size * 2 + 1);  // grown into the other side for every size but the largest
    bool kept = true;
    for (size_t i = 0; i < size; ++i) kept = kept && bytes[i] == static_cast<uint8_t>(i * 7 + 3);
    EXPECT_TRUE(kept);
    bytes.resize(size);
    bytes.shrink_to_fit();  // back to memory of `size` bytes
    kept = true;
    for (size_t i = 0; i < size; ++i) kept = kept && bytes[i] == static_cast<uint8_t>(i * 7 + 3);
    EXPECT_TRUE(kept);
  }
}

TEST_F(TableTest, BlockOfMegabytesHoldsTheRecordsAsTheFileDoes) {
  std::vector<WordPair> pairs;
  for (int n = 0; n < 40000; ++n) pairs.push_back({"vorto" + std::to_string(n), "Wort" + std::to_string(n), "1", "2"});
  const std::string bytes = WordTableBytes(pairs);
  OpenBytes(bytes);
  RecordBlock block;
  ASSERT_EQ(ReadRecordBlock(table_, 1, 40000, block), 0);
  ASSERT_GT(block.Bytes.size(), size_t{2} << 20);
  EXPECT_TRUE(std::equal(block.Bytes.begin(), block.Bytes.end(), bytes.begin() + kHeaderLength));
}

}  // namespace
