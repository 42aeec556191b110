// Benchmarks of the maintenance operations over a table of 65,535 records,
// each beside the plain loop of one pread per record measured in the same
// run:
//   - one look-up search (goal: within 1.3 times the plain loop);
//   - moving a level that holds 6,000 words, with its file writes counted
//     (goal: one write for each moved record and no other).
//
// The program also serves tests/bench/bench_lookup_processes.py, which
// compares whole processes:
//   maintenance_bench --write-table PATH     writes the benchmark table
//   maintenance_bench --search PATH TEXT     one look-up of TEXT in direction D
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "console/screen.h"
#include "maintenance/maintenance.h"
#include "seam/file_ops.h"
#include "shell/shell_state.h"
#include "tests/support/bench_table.h"
#include "trainer/level_statistics.h"

namespace {

// Finds Wort6553 and Wort65530 to Wort65535: seven matches, one page.
constexpr const char* kSearchText = "wort6553";
constexpr int kMovedLevel = 5;
constexpr int kMovedWords = 6000;

std::string table_path;
std::string pending_keys;   // typed one per wait, like a learner
long long file_writes = 0;
long long file_reads = 0;

// True while "Presu ian klavon !!!" waits: the cell before the cursor blinks.
bool AtKeyPrompt() {
  const Screen& s = TheScreen;
  return s.CursorX > 1 && (s.Cells[s.CursorY - 1][s.CursorX - 2].Colour & kBlink) != 0;
}

// Types the pending keys one per wait; a page wait gets a blank instead.
bool FetchPendingKey(bool wait) {
  if (!wait) return true;
  if (AtKeyPrompt()) {
    PushKey(' ');
    return true;
  }
  if (pending_keys.empty()) return false;
  PushKey(static_cast<uint8_t>(pending_keys.front()));
  pending_keys.erase(0, 1);
  return true;
}

ssize_t CountedWrite(int file, const void* buffer, size_t count, off_t position) {
  ++file_writes;
  return kPosixFileOps.WriteAt(file, buffer, count, position);
}

ssize_t CountedRead(int file, void* buffer, size_t count, off_t position) {
  ++file_reads;
  return kPosixFileOps.ReadAt(file, buffer, count, position);
}

void StartConsoleWithKeys(const std::string& keys) {
  PrepareConsole();
  FetchKeys = FetchPendingKey;
  pending_keys = keys;
}

void SearchOnce(const std::string& path, const std::string& text) {
  OpenTable(TheTable, path);
  StartConsoleWithKeys(text + "\r#\r");
  LookUpWords('D');
  CloseTable(TheTable);
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration runs the peer and then the operation; the fastest run of
// each is kept, so that a busy machine slows both sides alike.
struct PairedTimes {
  double Peer = 1e300;       // fastest plain pread loop, in milliseconds
  double Operation = 1e300;  // fastest run of the operation, in milliseconds
};

double TimePlainLoop() {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(PlainPreadLoop(table_path));
  return MillisecondsSince(start);
}

void ReportPair(benchmark::State& state, const PairedTimes& times) {
  state.counters["plain_ms"] = times.Peer;
  state.counters["ours_ms"] = times.Operation;
  state.counters["ratio"] = times.Operation / times.Peer;
}

void BM_LookUpSearchBesidePlainLoop(benchmark::State& state) {
  PairedTimes times;
  for (auto _ : state) {
    times.Peer = std::min(times.Peer, TimePlainLoop());
    const auto start = std::chrono::steady_clock::now();
    SearchOnce(table_path, kSearchText);
    const double search = MillisecondsSince(start);
    times.Operation = std::min(times.Operation, search);
    state.SetIterationTime(search / 1000);
  }
  ReportPair(state, times);
}

// Writes the table with kMovedWords on kMovedLevel, opens and counts it.
void PrepareMoveTable(const std::string& path) {
  WriteBenchTable(path, kBenchRecords, kMovedLevel, kMovedWords);
  OpenTable(TheTable, path);
  CountLevels();
  StartConsoleWithKeys(std::to_string(kMovedLevel) + "0");
}

void BM_MoveLevelBesidePlainLoop(benchmark::State& state) {
  const std::string path = table_path + ".move.dbf";
  PairedTimes times;
  for (auto _ : state) {
    times.Peer = std::min(times.Peer, TimePlainLoop());
    PrepareMoveTable(path);
    file_writes = file_reads = 0;
    FileOps.WriteAt = CountedWrite;
    FileOps.ReadAt = CountedRead;
    const auto start = std::chrono::steady_clock::now();
    MoveLevel('D');
    const double move = MillisecondsSince(start);
    FileOps = kPosixFileOps;
    CloseTable(TheTable);
    times.Operation = std::min(times.Operation, move);
    state.SetIterationTime(move / 1000);
  }
  ReportPair(state, times);
  state.counters["reads"] = static_cast<double>(file_reads);
  state.counters["writes"] = static_cast<double>(file_writes);
  std::filesystem::remove(path);
}

BENCHMARK(BM_LookUpSearchBesidePlainLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_MoveLevelBesidePlainLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Keeps each benchmark's counters for the summary lines.
struct RecordingReporter : benchmark::ConsoleReporter {
  std::map<std::string, benchmark::UserCounters> Counters;  // by benchmark function name
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) Counters[run.run_name.function_name] = run.counters;
    ConsoleReporter::ReportRuns(runs);
  }
};

int RunBenchmarks(int argc, char** argv) {
  const auto dir = std::filesystem::temp_directory_path() / ("nelvas-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  table_path = (dir / "granda.dbf").string();
  WriteBenchTable(table_path);
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& search = reporter.Counters["BM_LookUpSearchBesidePlainLoop"];
  auto& move = reporter.Counters["BM_MoveLevelBesidePlainLoop"];
  std::printf("look-up search %.1f ms, plain pread loop %.1f ms: %.2fx (goal: at most 1.30x)\n",
              search["ours_ms"].value, search["plain_ms"].value, search["ratio"].value);
  std::printf("move of %d words %.1f ms, plain pread loop %.1f ms: %.2fx; writes %.0f (goal: %d), reads %.0f\n",
              kMovedWords, move["ours_ms"].value, move["plain_ms"].value, move["ratio"].value,
              move["writes"].value, kMovedWords, move["reads"].value);
  std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-table") == 0) {
    WriteBenchTable(argv[2]);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--search") == 0) {
    SearchOnce(argv[2], argv[3]);
    // The bell rings once per page of matches.
    std::printf("pages=%llu\n", static_cast<unsigned long long>(TheScreen.BellsRung));
    return 0;
  }
  return RunBenchmarks(argc, argv);
}
