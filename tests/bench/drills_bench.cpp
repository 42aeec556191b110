// How the drills read the table: gathering a level's words against its
// limit, the plain loop of one pread per record (medians of interleaved
// pairs on a table of realistic words), and how many reads one question
// turn of each drill makes (it should read only the records it shows).
// Each figure is printed beside its goal; the last line names the missed
// goals, and the exit code is 1 when one was missed.
#include <cstdio>
#include <memory>
#include <string>

#include "console/screen.h"
#include "drills/drills.h"
#include "seam/file_ops.h"
#include "shell/random.h"
#include "shell/shell_state.h"
#include "tests/bench/goal_report.h"
#include "tests/bench/pread_loop.h"
#include "tests/support/bench_table.h"
#include "tests/support/table_files.h"
#include "trainer/level_statistics.h"

namespace {

constexpr int kLateLevel = 3;    // level of direction 1 held only by the table's last records
constexpr int kLateCount = 100;
constexpr int kPairs = 21;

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

volatile uint64_t sink;

// False when the gathering did not find exactly the late level's words.
bool BenchGathering(GoalReport& report, const std::string& path) {
  auto list = std::make_unique<DrillList>();
  const PairedMedians times = TimeInterleaved(
      kPairs, [&] { GatherLevelWords(1, kLateLevel, *list); }, [&] { sink = PlainPreadLoop(path); });
  ReportRatio(report, "GatherLevelWords, the level's words at the end", times, "plain pread loop", 1.2);
  if (list->Count == kLateCount) return true;
  std::printf("the gathering found %d words, not the %d of level %d\n", list->Count, kLateCount, kLateLevel);
  return false;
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

void BenchTurns(GoalReport& report) {
  FileOps.ReadAt = CountedReadAt;
  const std::string level(1, static_cast<char>('0' + kLateLevel));
  const long normal = TurnReads(RunNormalDrill, level + "#\r");
  const long choice = TurnReads(RunChoiceDrill, level + "6");
  FileOps = kPosixFileOps;
  // The records a turn needs: the normal drill the asked word; the choice
  // drill the asked word, five offered answers, and the asked word again
  // for the level write.
  ReportFigure(report, "normal drill, reads of one question turn", std::to_string(normal) + " reads",
               "1 read (the asked word)", normal == 1);
  ReportFigure(report, "choice drill, reads of one question turn", std::to_string(choice) + " reads",
               "7 reads (the word, 5 offers, the word)", choice == 7);
}

}  // namespace

int main() {
  const std::string path = ScratchDirectory() + "/bench.dbf";
  WriteBenchTable(path, kBenchRecords, kLateLevel, kLateCount, BenchWords::Realistic);
  OpenTable(TheTable, path);
  if (TableStatus != 0) {
    std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), DescribeTableStatus(TableStatus).c_str());
    return 1;
  }
  std::printf("drills on %d records, the %d words of level %d at the end, medians of %d interleaved pairs; %s\n",
              kBenchRecords, kLateCount, kLateLevel, kPairs, DescribeRealisticWords().c_str());
  CountLevels();
  SeedRandom(7);
  GoalReport report;
  const bool sound = BenchGathering(report, path);
  BenchTurns(report);
  CloseTable(TheTable);
  const int missed = FinishReport(report);
  return sound ? missed : 1;
}
