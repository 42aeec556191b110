// The records of a table opened read-only, read in large blocks: check and
// export walk every record, and a read per record would make a table of
// 65,535 records cost as many system calls.
#ifndef NELVAS_TOOL_RECORD_BLOCKS_H_
#define NELVAS_TOOL_RECORD_BLOCKS_H_

#include <algorithm>
#include <cstdint>
#include <vector>

#include "table/file_io.h"
#include "table/read_only_table.h"
#include "table/word_table.h"

// Bytes of records read at most in one read.
constexpr size_t kRecordBlockBytes = 256 * 1024;

// Visits records 1 to RecordsInFile in order: each is loaded into
// `handle` (made by OpenReadingHandle) as the storage loads it, and is its
// current record while `visit(k, flag)` runs, `flag` its deletion flag.
// False, with `failed` the first record of the block that could not be
// read, when a read fails.
template <typename Visit>
bool ForEachRecordInBlocks(const ReadOnlyTable& table, WordTable& handle, int32_t& failed, Visit&& visit) {
  const FoundLayout& layout = table.Layout;
  const int32_t records = RecordsInFile(layout);
  const size_t length = layout.RecordLength;
  if (length == 0 || handle.RecordBuffer.size() < length) return true;
  const auto per_block = static_cast<int32_t>(std::max<size_t>(1, kRecordBlockBytes / length));
  std::vector<uint8_t> block;
  for (int32_t first = 1; first <= records; first += per_block) {
    const int32_t count = std::min(per_block, records - first + 1);
    block.resize(size_t(count) * length);
    const auto position = static_cast<off_t>(layout.HeaderLength + uint64_t(first - 1) * length);
    if (ReadBytesAt(table.File.Descriptor, block.data(), block.size(), position) != 0) {
      failed = first;
      return false;
    }
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* record = block.data() + size_t(i) * length;
      std::copy(record + 1, record + length, handle.RecordBuffer.begin());
      handle.CurrentRecord = first + i;
      visit(first + i, record[0]);
    }
  }
  return true;
}

#endif  // NELVAS_TOOL_RECORD_BLOCKS_H_
