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

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "maintenance/maintenance.h"
#include "shell/console.h"
#include "shell/level_statistics.h"
#include "shell/shell_state.h"
#include "table/file_io.h"
#include "tests/support/bench_table.h"

namespace {

// Finds Wort6553 and Wort65530 to Wort65535: seven matches, one page.
constexpr const char* kSearchText = "wort6553";
constexpr int kMovedLevel = 5;
constexpr int kMovedWords = 6000;

std::string table_path;
std::string pending_keys;   // typed one per wait, like a learner
long long file_writes = 0;
long long file_reads = 0;

bool FetchPendingKey(bool wait) {
  if (!wait) return true;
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
  // A page wait per ten matches takes a blank; "#" ends the look-up.
  StartConsoleWithKeys(text + "\r" + std::string(kBenchRecords / 10 + 1, ' ') + "#\r");
  LookUpWords('D');
  CloseTable(TheTable);
}

void BM_PlainPreadLoop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainPreadLoop(table_path));
}

void BM_LookUpSearch(benchmark::State& state) {
  for (auto _ : state) SearchOnce(table_path, kSearchText);
}

void BM_MoveLevelOf6000Words(benchmark::State& state) {
  const std::string path = table_path + ".move.dbf";
  long long writes = 0;
  long long reads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteBenchTable(path, kBenchRecords, kMovedLevel, kMovedWords);
    OpenTable(TheTable, path);
    CountLevels();
    StartConsoleWithKeys(std::to_string(kMovedLevel) + "0");
    file_writes = file_reads = 0;
    FileOps.WriteAt = CountedWrite;
    FileOps.ReadAt = CountedRead;
    state.ResumeTiming();
    MoveLevel('D');
    state.PauseTiming();
    FileOps = kPosixFileOps;
    writes = file_writes;
    reads = file_reads;
    CloseTable(TheTable);
    state.ResumeTiming();
  }
  state.counters["writes"] = static_cast<double>(writes);
  state.counters["reads"] = static_cast<double>(reads);
  std::filesystem::remove(path);
}

BENCHMARK(BM_PlainPreadLoop)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LookUpSearch)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_MoveLevelOf6000Words)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Keeps each benchmark's time per iteration and counters for the ratios.
struct RecordingReporter : benchmark::ConsoleReporter {
  std::map<std::string, double> Times;     // milliseconds per iteration, by name
  std::map<std::string, double> Writes;    // the "writes" counter, by name
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      Times[run.benchmark_name()] = run.GetAdjustedRealTime();
      const auto writes = run.counters.find("writes");
      if (writes != run.counters.end()) Writes[run.benchmark_name()] = writes->second;
    }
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
  const double plain = reporter.Times["BM_PlainPreadLoop"];
  if (plain > 0) {
    std::printf("look-up search / plain pread loop: %.2fx (goal: at most 1.30x)\n",
                reporter.Times["BM_LookUpSearch"] / plain);
    std::printf("move of %d words / plain pread loop: %.2fx; file writes: %.0f (goal: %d)\n", kMovedWords,
                reporter.Times["BM_MoveLevelOf6000Words"] / plain, reporter.Writes["BM_MoveLevelOf6000Words"],
                kMovedWords);
  }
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
