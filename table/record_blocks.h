// Records read many at a time: a walk over a whole table (the table
// tool's check, export, import's look at the pairs already there, and the
// workbench) would cost one system call per record if it went record by
// record, 65,535 of them for a full table. A block holds records as the
// file holds them, deletion flag first, and hands one at a time to a
// handle, which then reads it as if GoToRecord had loaded it.
#ifndef NELVAS_TABLE_RECORD_BLOCKS_H_
#define NELVAS_TABLE_RECORD_BLOCKS_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "table/word_table.h"

// Bytes of records read at most in one read by ForEachRecordInBlocks. The
// one block is used again and again: small enough to stay in the cache and
// to be taken from the heap once, where a block of 256 KB was mapped afresh
// (64 page faults) by each walk. A check of 8,192 records takes 7% less
// time so; 21 reads of a full table become 170, which cost nothing seen.
constexpr size_t kRecordBlockBytes = 32 * 1024;

// Memory for a block of `bytes` bytes, and its release (`bytes` as given).
// Throws std::bad_alloc when there is no memory, as new does. Huge pages
// (MADV_HUGEPAGE) for the blocks of a whole table were tried and left: they
// spare a rewrite of 65,535 records about 2 ms of page faults, but with
// the kernel's usual defrag setting ("madvise") an allocation may wait for
// memory to be compacted, and the trainer carrying a session into a
// replaced table then took 39 ms instead of 19.
void* AllocateBlockBytes(size_t bytes);
void ReleaseBlockBytes(void* place, size_t bytes) noexcept;

// An allocator whose elements made without a value are left unset, where
// std::allocator zeroes them: a block grown for a read is overwritten by
// the read at once, and zeroing a whole table's image first would touch
// every byte of it once more, up to 5 MB for nothing. Its memory is
// AllocateBlockBytes'.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  explicit UnsetAllocator(const UnsetAllocator<U>& /*other*/) noexcept {}
  T* allocate(size_t count) { return static_cast<T*>(AllocateBlockBytes(count * sizeof(T))); }
  void deallocate(T* place, size_t count) noexcept { ReleaseBlockBytes(place, count * sizeof(T)); }
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Values>
  void construct(U* place, Values&&... values) {
    ::new (static_cast<void*>(place)) U(std::forward<Values>(values)...);
  }
};

// Bytes of records as the file holds them; see UnsetAllocator.
using RecordBytesBuffer = std::vector<uint8_t, UnsetAllocator<uint8_t>>;

// Records First .. First + Count - 1 of a table, read in one read.
struct RecordBlock {
  int32_t First = 1;            // the number (from 1) of the first record held
  int32_t Count = 0;            // how many records it holds
  uint16_t RecordLength = 0;    // bytes per record, the deletion flag among them
  RecordBytesBuffer Bytes;      // Count records of RecordLength bytes, as the file holds them
};

// Reads records first .. first + count - 1 of `table` with one positioned
// read into `block`, touching nothing but `block`, so that walks may read
// their blocks side by side, in parts on threads of their own, through one
// handle. Returns 0 (also for no records at all), kRecordOutOfRange when
// they are not all within 1..RecordCount, or the read's status as
// GoToRecord reports it (100 when the file holds fewer bytes, or the
// watch's kTableRemoved or kTableShortened when that is why). The block
// holds no records then. TableStatus is left as it is.
int16_t ReadRecordBlock(const WordTable& table, int32_t first, int32_t count, RecordBlock& block);

// Whether the block holds record k.
inline bool BlockHolds(const RecordBlock& block, int32_t k) {
  return k >= block.First && k - block.First < block.Count;
}
// The bytes of record k of the block, its deletion flag first; empty when
// the block does not hold it.
std::string_view BlockRecordBytes(const RecordBlock& block, int32_t k);
// The deletion flag of record k of the block, 0 when it does not hold it.
uint8_t BlockRecordFlag(const RecordBlock& block, int32_t k);

// Makes record k of the block the current record of `table`: its field
// bytes fill the record window as GoToRecord fills it (the window's last
// byte, the one after the record that no field reaches, is 0). Returns 0,
// or kRecordOutOfRange with nothing loaded when the block does not hold
// record k or its records are not the table's length.
int16_t LoadBlockRecord(WordTable& table, const RecordBlock& block, int32_t k);

// Reads records 1 to `last` of `table` in order, in blocks of at most
// kRecordBlockBytes, each seen by `visit(block)` once read, for a walk that
// takes the records' bytes where they lie (LoadBlockRecord makes one of
// them the current record of `table`). Returns 0, or the status of the
// first read that failed, with `failed` the first record of its block; the
// blocks before it were visited.
template <typename Visit>
int16_t ForEachRecordBlock(WordTable& table, int32_t last, int32_t& failed, Visit&& visit) {
  const size_t length = table.RecordLength;
  if (length == 0 || table.RecordBuffer.size() < length) return 0;
  const auto per_block = static_cast<int32_t>(std::max<size_t>(1, kRecordBlockBytes / length));
  RecordBlock block;
  for (int32_t first = 1; first <= last; first += per_block) {
    if (const int16_t status = ReadRecordBlock(table, first, std::min(per_block, last - first + 1), block)) {
      failed = first;
      return status;
    }
    visit(static_cast<const RecordBlock&>(block));
  }
  return 0;
}

// Visits records 1 to `last` of `table` in order, reading them in blocks
// as ForEachRecordBlock does: each is the current record while
// `visit(k, flag)` runs, `flag` its deletion flag. The status as there,
// the records before the block that could not be read visited.
template <typename Visit>
int16_t ForEachRecordInBlocks(WordTable& table, int32_t last, int32_t& failed, Visit&& visit) {
  return ForEachRecordBlock(table, last, failed, [&](const RecordBlock& block) {
    for (int32_t k = block.First; k < block.First + block.Count; ++k) {
      LoadBlockRecord(table, block, k);
      visit(k, BlockRecordFlag(block, k));
    }
  });
}

#endif  // NELVAS_TABLE_RECORD_BLOCKS_H_
