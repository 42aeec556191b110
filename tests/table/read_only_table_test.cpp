// The layout as found and the read-only opening: what it reads, that it
// judges nothing, and that its descriptor is closed on every path.
#include "table/read_only_table.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "table/record_blocks.h"
#include "tests/table/table_test_util.h"

namespace {

// Opens tables through OpenReadOnlyTable, which reads the header and the descriptors into a
// FoundLayout and reports failure by returning false with the cause in Error. Odd or cut files
// still open, and the layout tells how much of them was found. To read records, OpenReadingHandle
// sets up a WordTable on the same open file, and ReadRecordBlock and LoadBlockRecord bring a
// record into it. The failure tests count closes, to show that a refused file is closed again.
const std::vector<WordPair> kPairs = {{"domo", "Haus", "3", "4"}, {"arbo", "Baum", "1", "9"}};
// 161 bytes: the fixed header, four field descriptors of 32 bytes and the terminator.
constexpr int kHeaderLength = 32 + 4 * 32 + 1;
// 83 bytes: the deletion flag, two text fields of 40 and two digits.
constexpr int kRecordLength = 1 + 40 + 40 + 1 + 1;

TEST_F(TableTest, ReadOnlyOpeningGivesTheLayoutAsFound) {
  std::string bytes = WordTableBytes(kPairs);
  bytes[0] = 0x30;  // a version byte of another program: found, not judged
  path_ = directory_ + "/vortoj.dbf";
  WriteFileBytes(path_, bytes);
  ReadOnlyTable table;
  ASSERT_TRUE(OpenReadOnlyTable(table, path_));
  const FoundLayout& layout = table.Layout;
  EXPECT_EQ(layout.FileSize, bytes.size());
  EXPECT_TRUE(layout.HeaderComplete);
  EXPECT_EQ(layout.Version, 0x30);
  EXPECT_EQ(layout.RecordCount, 2);
  EXPECT_EQ(layout.HeaderLength, kHeaderLength);
  EXPECT_EQ(layout.RecordLength, kRecordLength);
  EXPECT_EQ(layout.DescriptorCount, 4u);
  ASSERT_EQ(layout.Fields.size(), 4u);
  EXPECT_EQ(layout.Fields[2].Name, "F12");
  EXPECT_EQ(layout.Fields[2].FieldType, 'N');
  EXPECT_EQ(layout.Fields[2].Offset, 80u);
  EXPECT_EQ(layout.TerminatorByte, 0x0D);
  EXPECT_TRUE(DescriptorsComplete(layout));
  EXPECT_EQ(RecordsInFile(layout), 2);
  // Records come through the storage, on the same descriptor.
  WordTable handle;
  OpenReadingHandle(table, handle);
  RecordBlock block;
  EXPECT_EQ(ReadRecordBlock(handle, 2, 1, block), 0);
  LoadBlockRecord(handle, block, 2);
  EXPECT_EQ(GetText(handle, "F1").substr(0, 4), "arbo");
  FieldValue level{"", 0.0, false};
  GetValue(handle, "F21", level);
  EXPECT_EQ(level.Number, 9);
  CloseReadOnlyTable(table);
  EXPECT_LT(table.File.Descriptor, 0);
  EXPECT_EQ(ReadFileBytes(path_), bytes);
}

TEST_F(TableTest, ReadOnlyOpeningTakesShortFilesAsTheyAre) {
  const std::string good = WordTableBytes(kPairs);
  const struct {
    const char* what;
    size_t size;
    bool header_complete;
    size_t fields;
    // -1 means that the file ends before the terminator. No byte has that value, so it cannot be
    // mistaken for one that was read.
    int terminator;
  } cases[] = {
      {"empty", 0, false, 0, -1},
      {"31 bytes", 31, false, 0, -1},
      {"only the header", 32, true, 0, -1},
      {"two and a half descriptors", 32 + 2 * 32 + 16, true, 2, -1},
      {"no terminator", 32 + 4 * 32, true, 4, -1},
  };
  path_ = directory_ + "/vortoj.dbf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(path_, good.substr(0, c.size));
    ReadOnlyTable table;
    ASSERT_TRUE(OpenReadOnlyTable(table, path_));
    EXPECT_EQ(table.Layout.HeaderComplete, c.header_complete);
    EXPECT_EQ(table.Layout.Fields.size(), c.fields);
    EXPECT_EQ(table.Layout.TerminatorByte, c.terminator);
    // The last case has 160 bytes, all four descriptors but no terminator, and still counts as
    // complete: the check is about the descriptors alone.
    EXPECT_EQ(DescriptorsComplete(table.Layout), c.fields == 4);
  }
}

TEST_F(TableTest, FailedReadOfAReadOnlyOpeningClosesItsFile) {
  path_ = directory_ + "/vortoj.dbf";
  WriteFileBytes(path_, WordTableBytes(kPairs));
  // The opening makes two reads, first the header and then the descriptors; each is made to fail
  // in turn.
  for (int failing : {1, 2}) {
    SCOPED_TRACE(failing == 1 ? "header" : "descriptors");
    InstallFaults({.fail_read = failing, .error = EIO});
    ReadOnlyTable table;
    EXPECT_FALSE(OpenReadOnlyTable(table, path_));
    EXPECT_EQ(table.Error, EIO);
    EXPECT_EQ(Faults.closes, 1);
    EXPECT_LT(table.File.Descriptor, 0);
  }
}

TEST_F(TableTest, OnlyARegularFileOpensReadOnly) {
  const std::string fifo = directory_ + "/fifo.dbf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A device under a name with a point, so that no ".dbf" is added.
  const std::string device = directory_ + "/null.dbf";
  ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);
  const struct {
    const char* path;
    int16_t error;
  } cases[] = {{fifo.c_str(), kNotATable}, {device.c_str(), kNotATable}, {directory_.c_str(), EISDIR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    InstallFaults({});
    ReadOnlyTable table;
    EXPECT_FALSE(OpenReadOnlyTable(table, c.path));
    EXPECT_EQ(table.Error, c.error);
    EXPECT_EQ(Faults.reads, 0);
    EXPECT_EQ(Faults.closes, 1);
  }
  // The trainer's opening refuses them alike, before any lock or read.
  OpenTable(table_, fifo);
  EXPECT_EQ(TableStatus, kNotATable);
  EXPECT_STREQ(TableRefusal, "it is not a regular file");
  EXPECT_LT(table_.TableFile, 0);
}

TEST_F(TableTest, LastRecordOfAFileWithoutItsMarkerReadsInFull) {
  std::string bytes = WordTableBytes(kPairs);
  bytes.pop_back();
  path_ = directory_ + "/vortoj.dbf";
  WriteFileBytes(path_, bytes);
  ReadOnlyTable table;
  ASSERT_TRUE(OpenReadOnlyTable(table, path_));
  WordTable handle;
  OpenReadingHandle(table, handle);
  RecordBlock block;
  EXPECT_EQ(ReadRecordBlock(handle, 2, 1, block), 0);
  LoadBlockRecord(handle, block, 2);
  EXPECT_EQ(GetText(handle, "F2").substr(0, 4), "Baum");
  // A count beyond the file: the record that is not there stays a short read.
  SetUInt32At(bytes, 4, 3);
  WriteFileBytes(path_, bytes + std::string(kRecordLength / 2, ' '));
  ASSERT_TRUE(OpenReadOnlyTable(table, path_));
  OpenReadingHandle(table, handle);
  EXPECT_EQ(ReadRecordBlock(handle, 3, 1, block), kShortRead);
}

// A header may count 65,535 records of 65,535 bytes: 4 GiB. The block of
// them is not reserved in memory before the file is seen to hold it.
TEST_F(TableTest, ABlockTheFileCannotHoldTakesNoMemoryForIt) {
  std::string bytes = WordTableBytes(kPairs);
  SetUInt32At(bytes, 4, 65535);
  bytes[10] = '\xFF';
  bytes[11] = '\xFF';
  path_ = directory_ + "/vortoj.dbf";
  WriteFileBytes(path_, bytes);
  ReadOnlyTable table;
  ASSERT_TRUE(OpenReadOnlyTable(table, path_));
  WordTable handle;
  OpenReadingHandle(table, handle);
  RecordBlock block;
  EXPECT_EQ(ReadRecordBlock(handle, 1, 65535, block), kShortRead);
  EXPECT_LT(block.Bytes.capacity(), size_t{1} << 20);
}

// A block of more than 64 MiB in a file that holds exactly it, without the
// optional end marker behind it, is read: the file holds every byte asked.
TEST_F(TableTest, ABlockOfMoreThan64MiBThatEndsTheFileIsRead) {
  constexpr size_t kLongRecord = 1100;  // 65,535 of them: 72 MB
  std::string bytes = WordTableBytes(kPairs).substr(0, kHeaderLength);
  SetUInt32At(bytes, 4, 65535);
  bytes[10] = static_cast<char>(kLongRecord & 0xFF);
  bytes[11] = static_cast<char>(kLongRecord >> 8);
  path_ = directory_ + "/vortoj.dbf";
  WriteFileBytes(path_, bytes);
  ASSERT_EQ(::truncate(path_.c_str(), off_t(kHeaderLength + 65535 * kLongRecord)), 0);  // sparse: no disk taken
  ReadOnlyTable table;
  ASSERT_TRUE(OpenReadOnlyTable(table, path_));
  WordTable handle;
  OpenReadingHandle(table, handle);
  RecordBlock block;
  EXPECT_EQ(ReadRecordBlock(handle, 1, 65535, block), 0);
  EXPECT_EQ(block.Count, 65535);
}

}  // namespace

namespace {

// One pread of Linux gives at most this many bytes, whatever it is asked.
constexpr size_t kLongestPread = 2147479552;
size_t largest_read_asked = 0;
ssize_t ReadAsLinuxDoes(int, void*, size_t count, off_t) {
  largest_read_asked = std::max(largest_read_asked, count);
  return static_cast<ssize_t>(std::min(count, kLongestPread));
}

// A read of more than 2 GiB comes whole, in reads that each give all they
// are asked: a sparse table of 65,535 records of 65,535 bytes reads as the
// file holds it, not as a file that ends before its last record.
TEST(ReadBytesTest, AReadBeyondTwoGibibytesComesWhole) {
  constexpr size_t kThreeGibibytes = size_t{3} << 30;
  // Room for the bytes without memory behind it: the stand-in read writes none.
  void* room = mmap(nullptr, kThreeGibibytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                    -1, 0);
  ASSERT_NE(room, MAP_FAILED);
  FileOps.ReadAt = ReadAsLinuxDoes;
  size_t got = 0;
  const int16_t status = ReadSomeBytesAt(0, static_cast<uint8_t*>(room), kThreeGibibytes, 0, got);
  ResetSeam();
  munmap(room, kThreeGibibytes);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(got, kThreeGibibytes);
  EXPECT_LE(largest_read_asked, kLongestPread);
}

}  // namespace
