// The table storage walking a 65,535-record word table, against the plain
// loop of one pread per record over the same file, in the same run.
//
// Prints: the walk's and the plain loop's median times and their ratio;
// the system calls the walk makes, counted through FileOps; and the peak
// heap that opening and walking take for 1,000 and for 65,535 records.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "seam/file_ops.h"
#include "table/word_table.h"
#include "tests/support/bench_table.h"

// Heap accounting for the whole program: every allocation carries its size
// in front, so that live and peak bytes can be followed.
namespace {
size_t live_bytes = 0;
size_t peak_bytes = 0;
constexpr size_t kPrefix = alignof(std::max_align_t);
}  // namespace

void* operator new(size_t size) {
  void* block = std::malloc(size + kPrefix);
  if (!block) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  live_bytes += size;
  peak_bytes = std::max(peak_bytes, live_bytes);
  return static_cast<char*>(block) + kPrefix;
}
void operator delete(void* pointer) noexcept {
  if (!pointer) return;
  void* block = static_cast<char*>(pointer) - kPrefix;
  live_bytes -= *static_cast<size_t*>(block);
  std::free(block);
}
void operator delete(void* pointer, size_t) noexcept { operator delete(pointer); }
void* operator new[](size_t size) { return operator new(size); }
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, size_t) noexcept { operator delete(pointer); }

namespace {

WordTable bench_table;

// The walk every caller makes, counting both level fields with GetValue.
uint64_t WalkCountingLevels(const std::string& path) {
  uint64_t counts[2][10] = {};
  OpenTable(bench_table, path);
  FieldValue value{"", 0, false};
  EndOfTable = bench_table.RecordCount == 0;
  GoToRecord(bench_table, 1);
  while (!EndOfTable) {
    GetValue(bench_table, "F12", value);
    counts[0][static_cast<int>(value.Number) % 10] += 1;
    GetValue(bench_table, "F21", value);
    counts[1][static_cast<int>(value.Number) % 10] += 1;
    NextRecord(bench_table);
  }
  CloseTable(bench_table);
  uint64_t sum = 0;
  for (int level = 0; level < 10; ++level) sum += counts[0][level] * (level + 1) + counts[1][level];
  return sum;
}

double MillisecondsOf(uint64_t (*run)(const std::string&), const std::string& path, uint64_t& sink) {
  const auto start = std::chrono::steady_clock::now();
  sink += run(path);
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void CompareWithPlainLoop(const std::string& path) {
  constexpr int kRounds = 21;
  std::vector<double> walk, plain;
  uint64_t sink = 0;
  sink += PlainPreadLoop(path) + WalkCountingLevels(path);  // warm the page cache
  for (int round = 0; round < kRounds; ++round) {
    walk.push_back(MillisecondsOf(WalkCountingLevels, path, sink));
    plain.push_back(MillisecondsOf(PlainPreadLoop, path, sink));
  }
  const double walk_ms = Median(walk), plain_ms = Median(plain);
  std::printf("walk of %d records with GetValue on F12 and F21: %.2f ms (median of %d)\n", kBenchRecords,
              walk_ms, kRounds);
  std::printf("plain loop of one pread per record:             %.2f ms (median of %d)\n", plain_ms, kRounds);
  std::printf("ratio walk / plain loop: %.3f (goal: at most 1.2)   [checksum %llu]\n", walk_ms / plain_ms,
              static_cast<unsigned long long>(sink % 1000));
}

int opens = 0, reads = 0, writes = 0, closes = 0;

int CountOpen(const char* path, int flags) {
  ++opens;
  return kPosixFileOps.Open(path, flags);
}
ssize_t CountRead(int file, void* buffer, size_t count, off_t position) {
  ++reads;
  return kPosixFileOps.ReadAt(file, buffer, count, position);
}
ssize_t CountWrite(int file, const void* buffer, size_t count, off_t position) {
  ++writes;
  return kPosixFileOps.WriteAt(file, buffer, count, position);
}
int CountClose(int file) {
  ++closes;
  return kPosixFileOps.Close(file);
}

void CountSystemCalls(const std::string& path) {
  FileOps = kPosixFileOps;
  FileOps.Open = CountOpen;
  FileOps.ReadAt = CountRead;
  FileOps.WriteAt = CountWrite;
  FileOps.Close = CountClose;
  WalkCountingLevels(path);
  FileOps = kPosixFileOps;
  const int total = opens + reads + writes + closes;
  std::printf("system calls of open, walk and close: %d for %d records = N + %d "
              "(%d open, %d reads, %d writes, %d close; goal: N plus a few dozen)\n",
              total, kBenchRecords, total - kBenchRecords, opens, reads, writes, closes);
}

size_t PeakHeapOfWalk(const std::string& path) {
  peak_bytes = live_bytes;
  const size_t before = live_bytes;
  WalkCountingLevels(path);
  return peak_bytes - before;
}

void ComparePeakMemory(const std::string& small_path, const std::string& large_path) {
  const size_t small = PeakHeapOfWalk(small_path);
  const size_t large = PeakHeapOfWalk(large_path);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak heap of open and walk: %zu bytes for 1000 records, %zu bytes for %d records "
              "(ratio %.2f; goal: flat in N)\n",
              small, large, kBenchRecords, static_cast<double>(large) / static_cast<double>(small));
  std::printf("peak resident size of this whole benchmark: %ld KiB\n", usage.ru_maxrss);
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / ("nelvas-storage-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string large = (dir / "large.dbf").string(), small = (dir / "small.dbf").string();
  WriteBenchTable(large);
  WriteBenchTable(small, 1000);
  CompareWithPlainLoop(large);
  CountSystemCalls(large);
  ComparePeakMemory(small, large);
  std::filesystem::remove_all(dir);
  return 0;
}
