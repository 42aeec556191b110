#include "table/record_blocks.h"

#include <cstring>

#include "table/table_internal.h"
#include "table/table_io.h"
#include "table/table_lock.h"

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
  // Resized, not cleared first, and grown without zeroes (RecordBytesBuffer):
  // the read overwrites every byte, so none is set in vain.
  block.Bytes.resize(size_t(count) * table.RecordLength);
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
