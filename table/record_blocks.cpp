#include "table/record_blocks.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "table/table_internal.h"
#include "table/table_io.h"
#include "table/table_lock.h"

namespace {

// Blocks beyond this many bytes are held against the file's size first.
constexpr size_t kCheckedBlockBytes = size_t{64} << 20;

// Whether the open `file` holds `count` bytes from `position` on; a file
// whose size cannot be seen is taken to hold them, and the read tells.
bool FileHolds(int file, off_t position, size_t count) {
  struct stat status {};
  if (FileOps.Stat(file, &status) != 0) return true;
  return status.st_size >= position && static_cast<uint64_t>(status.st_size - position) >= count;
}

}  // namespace

void* AllocateBlockBytes(size_t bytes) { return ::operator new(bytes); }

void ReleaseBlockBytes(void* place, size_t /*bytes*/) noexcept { ::operator delete(place); }

int16_t ReadRecordBlock(const WordTable& table, int32_t first, int32_t count, RecordBlock& block) {
  block.First = first;
  block.Count = 0;
  block.RecordLength = table.RecordLength;
  if (count == 0 && first >= 1) {
    block.Bytes.clear();
    return 0;  // nothing to read, also in a table without records
  }
  if (count < 0 || first < 1 || first > table.RecordCount || count > table.RecordCount - first + 1) {
    block.Bytes.clear();
    return kRecordOutOfRange;
  }
  // A long block is reserved only as far as the file holds it: a header
  // that counts 65,535 records of 65,535 bytes in a short file must not
  // take 4 GiB of memory to find out.
  const size_t wanted = size_t(count) * table.RecordLength;
  if (wanted > kCheckedBlockBytes && !FileHolds(table.TableFile, WindowPosition(table, first) - 1, wanted)) {
    block.Bytes.clear();
    const int16_t fault = LookAtTableFile(table.Watch);
    return fault != 0 ? fault : kShortRead;
  }
  // Resized, not cleared first, and grown without zeroes (RecordBytesBuffer):
  // the read overwrites every byte, so none is set in vain.
  block.Bytes.resize(wanted);
  // The block starts at its first record's deletion flag, one byte before
  // that record's window.
  size_t got = 0;
  int16_t status = ReadSomeBytesAt(table.TableFile, block.Bytes.data(), block.Bytes.size(),
                                   WindowPosition(table, first) - 1, got);
  if (status == 0 && got != block.Bytes.size()) {
    // A file that came up short may have been shortened since it was
    // opened; the look notes nothing, so that parts may read side by side.
    const int16_t fault = LookAtTableFile(table.Watch);
    status = fault != 0 ? fault : kShortRead;
  }
  if (status != 0) {
    block.Bytes.clear();
    return status;
  }
  block.Count = count;
  return 0;
}

std::string_view BlockRecordBytes(const RecordBlock& block, int32_t k) {
  if (!BlockHolds(block, k)) return {};
  const auto* start = reinterpret_cast<const char*>(block.Bytes.data()) + size_t(k - block.First) * block.RecordLength;
  return std::string_view(start, block.RecordLength);
}

uint8_t BlockRecordFlag(const RecordBlock& block, int32_t k) {
  const std::string_view bytes = BlockRecordBytes(block, k);
  return bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
}

int16_t LoadBlockRecord(WordTable& table, const RecordBlock& block, int32_t k) {
  const std::string_view bytes = BlockRecordBytes(block, k);
  if (bytes.empty() || block.RecordLength != table.RecordLength || table.RecordBuffer.size() < bytes.size()) {
    return kRecordOutOfRange;
  }
  // One memcpy: a copy from char to uint8_t compiles to a loop of bytes.
  std::memcpy(table.RecordBuffer.data(), bytes.data() + 1, bytes.size() - 1);
  table.RecordBuffer[bytes.size() - 1] = 0;
  table.CurrentRecord = k;
  return 0;
}
