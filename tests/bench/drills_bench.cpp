// How the drills read the table: gathering a level's words against the
// plain loop of one pread per record, and how many reads one question turn
// of each drill makes (it should read only the records it shows).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "console/screen.h"
#include "drills/drills.h"
#include "seam/file_ops.h"
#include "shell/random.h"
#include "shell/shell_state.h"
#include "tests/support/bench_table.h"
#include "tests/support/table_files.h"
#include "trainer/level_statistics.h"

namespace {

constexpr int kLateLevel = 3;    // level of direction 1 held only by the table's last records
constexpr int kLateCount = 100;
constexpr int kRounds = 7;       // the fastest of these rounds counts

// ---- counting the table's reads -------------------------------------------

long reads_made = 0;

ssize_t CountedReadAt(int file, void* buffer, size_t count, off_t position) {
  ++reads_made;
  return kPosixFileOps.ReadAt(file, buffer, count, position);
}

// ---- keys for the drills ----------------------------------------------------

std::string keys_left;

bool BenchKeys(bool wait) {
  if (!wait) return true;
  if (keys_left.empty()) return false;
  PushKey(static_cast<uint8_t>(keys_left[0]));
  keys_left.erase(0, 1);
  return true;
}

// ---- measuring --------------------------------------------------------------

template <typename Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

volatile uint64_t sink;

bool BenchGathering(const std::string& path) {
  auto list = std::make_unique<DrillList>();
  // The two take turns, so that both meet the same state of the machine;
  // the fastest round of each counts.
  double plain = 1e30;
  double gather = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    plain = std::min(plain, Seconds([&] { sink = PlainPreadLoop(path); }));
    gather = std::min(gather, Seconds([&] { GatherLevelWords(1, kLateLevel, *list); }));
  }
  const double ratio = gather / plain;
  std::printf("GatherLevelWords, %d records, level's %d words at the end: %.2f ms\n", kBenchRecords,
              list->Count, gather * 1e3);
  std::printf("plain pread loop over the same file:                        %.2f ms\n", plain * 1e3);
  std::printf("ratio gathering / plain loop: %.2fx (goal: at most 1.2x) %s\n", ratio,
              ratio <= 1.2 ? "met" : "MISSED");
  return list->Count == kLateCount;
}

// The reads of a drill that asks one word and is then ended at the prompt,
// less the reads of its gathering.
long TurnReads(void (*drill)(char), const std::string& keys) {
  auto list = std::make_unique<DrillList>();
  reads_made = 0;
  GatherLevelWords(1, kLateLevel, *list);
  const long gathering = reads_made;
  PrepareConsole();
  FetchKeys = BenchKeys;
  keys_left = keys;
  reads_made = 0;
  drill('D');
  return reads_made - gathering;
}

bool BenchTurns() {
  FileOps.ReadAt = CountedReadAt;
  const std::string level(1, static_cast<char>('0' + kLateLevel));
  const long normal = TurnReads(RunNormalDrill, level + "#\r");
  const long choice = TurnReads(RunChoiceDrill, level + "6");
  FileOps = kPosixFileOps;
  // The records a turn needs: the normal drill the asked word; the choice
  // drill the asked word, five offered answers, and the asked word again
  // for the level write.
  std::printf("normal drill, one question turn: %ld reads, 1 needed (ratio %.2f)\n", normal, normal / 1.0);
  std::printf("choice drill, one question turn: %ld reads, 7 needed (ratio %.2f)\n", choice, choice / 7.0);
  return normal == 1 && choice == 7;
}

}  // namespace

int main() {
  const std::string path = ScratchDirectory() + "/bench.dbf";
  WriteBenchTable(path, kBenchRecords, kLateLevel, kLateCount);
  OpenTable(TheTable, path);
  if (TableStatus != 0) {
    std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), DescribeTableStatus(TableStatus).c_str());
    return 1;
  }
  CountLevels();
  SeedRandom(7);
  bool sound = BenchGathering(path);
  sound = BenchTurns() && sound;
  CloseTable(TheTable);
  return sound ? 0 : 1;
}
