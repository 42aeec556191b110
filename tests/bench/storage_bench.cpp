// The table storage walking a 65,535-record word table of realistic words,
// against its limit, the plain loop of one pread per record over the same
// file, in interleaved pairs of runs.
//
// Prints each figure beside its goal: the walk's and the plain loop's
// median times and their ratio; the system calls the walk makes, counted
// through FileOps; and the peak heap that opening and walking take for
// 1,000 and for 65,535 records. The last line names the missed goals; the
// exit code is 1 when one was missed.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "seam/file_ops.h"
#include "table/word_table.h"
#include "tests/bench/goal_report.h"
#include "tests/bench/pread_loop.h"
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

constexpr int kPairs = 21;
constexpr int kSmallRecords = 1000;
constexpr int kFewDozen = 48;          // system calls beyond one read a record
constexpr double kFlatInRecords = 1.1;  // peak heap at 65,535 records against 1,000

WordTable bench_table;
uint64_t sink = 0;  // the walks' checksums, so that no walk is optimised away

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

void CompareWithPlainLoop(GoalReport& report, const std::string& path) {
  sink += PlainPreadLoop(path) + WalkCountingLevels(path);  // warm the page cache
  const PairedMedians times = TimeInterleaved(
      kPairs, [&] { sink += WalkCountingLevels(path); }, [&] { sink += PlainPreadLoop(path); });
  ReportRatio(report, "walk with GetValue on F12 and F21", times, "plain pread loop", 1.2);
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

void CountSystemCalls(GoalReport& report, const std::string& path) {
  FileOps = kPosixFileOps;
  FileOps.Open = CountOpen;
  FileOps.ReadAt = CountRead;
  FileOps.WriteAt = CountWrite;
  FileOps.Close = CountClose;
  sink += WalkCountingLevels(path);
  FileOps = kPosixFileOps;
  const int beyond = opens + reads + writes + closes - kBenchRecords;
  const std::string figure = "N + " + std::to_string(beyond) + " (" + std::to_string(opens) + " open, " +
                             std::to_string(reads) + " reads, " + std::to_string(writes) + " writes, " +
                             std::to_string(closes) + " close)";
  ReportFigure(report, "system calls of open, walk and close", figure,
               "<= N + " + std::to_string(kFewDozen), writes == 0 && beyond <= kFewDozen);
}

size_t PeakHeapOfWalk(const std::string& path) {
  peak_bytes = live_bytes;
  const size_t before = live_bytes;
  sink += WalkCountingLevels(path);
  return peak_bytes - before;
}

void ComparePeakMemory(GoalReport& report, const std::string& small_path, const std::string& large_path) {
  const size_t small = PeakHeapOfWalk(small_path);
  const size_t large = PeakHeapOfWalk(large_path);
  const double ratio = static_cast<double>(large) / static_cast<double>(small);
  char figure[96], goal[48];
  std::snprintf(figure, sizeof figure, "%zu bytes; %zu at %d records: %.2fx", large, small, kSmallRecords, ratio);
  std::snprintf(goal, sizeof goal, "<= %.2fx (flat in N)", kFlatInRecords);
  ReportFigure(report, "peak heap of open and walk", figure, goal, ratio <= kFlatInRecords);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  peak resident size of this whole benchmark: %ld KiB (for reference)\n", usage.ru_maxrss);
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / ("nelvas-storage-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string large = (dir / "large.dbf").string(), small = (dir / "small.dbf").string();
  WriteBenchTable(large, kBenchRecords, -1, 0, BenchWords::Realistic);
  WriteBenchTable(small, kSmallRecords, -1, 0, BenchWords::Realistic);
  std::printf("table storage on %d records, medians of %d interleaved pairs; %s\n", kBenchRecords, kPairs,
              DescribeRealisticWords().c_str());
  GoalReport report;
  CompareWithPlainLoop(report, large);
  CountSystemCalls(report, large);
  ComparePeakMemory(report, small, large);
  std::printf("  [checksum %llu]\n", static_cast<unsigned long long>(sink % 1000));
  std::filesystem::remove_all(dir);
  return FinishReport(report);
}
