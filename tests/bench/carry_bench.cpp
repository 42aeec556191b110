// A table replaced under the running trainer: a session of 100 answers
// carried into a table of 65,535 realistic pairs that another machine's
// work replaced (50 levels changed there), beside nelvas-table merge of
// the same three tables (the table as the run opened it, the run's table
// after the answers, the new file), in interleaved pairs of runs within
// this one program. The carrying reads the run's own table and the new
// one, merges them, writes the merged table crash-safely and takes it;
// the merge driver reads three tables and writes one. Goal: the carrying
// within 1.5 times the merge. The last line names the missed goals, and
// the exit code is 1 when one was missed.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "drills/drills.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"
#include "shell/table_replacement.h"
#include "tests/bench/goal_report.h"
#include "tests/support/bench_table.h"
#include "tool/tool_commands.h"

namespace {

constexpr int kPairs = 11;
constexpr int kAnswers = 100;
constexpr int kTheirChanges = 50;
constexpr int kSpacing = 600;         // records between two answered words
constexpr size_t kHeaderLength = 32 + 4 * 32 + 1;
constexpr size_t kRecordLength = 1 + 40 + 40 + 1 + 1;
constexpr size_t kLevelDEAt = 1 + 40 + 40;  // F12 in a record, its flag counted
constexpr double kGoal = 1.5;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The other machine's table: the ancestor with the D->E level of 50 words
// changed, none of them a word the session answers.
std::string TheirTable(std::string bytes) {
  for (int i = 0; i < kTheirChanges; ++i) {
    char& level = bytes[kHeaderLength + size_t(kSpacing / 2 + i * kSpacing) * kRecordLength + kLevelDEAt];
    level = level == '9' ? '8' : static_cast<char>(level + 1);
  }
  return bytes;
}

struct Scene {
  std::string Base, Theirs;            // the ancestor and the new file, kept as files
  std::string Run, Replacement;        // the run's table, and the new file about to be renamed over it
  std::string MergeOurs;               // the driver's OURS: the run's table after the answers
  std::string BaseBytes, TheirBytes;   // their bytes
};

// The run opens the ancestor, answers 100 words (each verdict written as
// the drills write it), and another program renames the new file over it.
void PrepareSession(const Scene& scene) {
  WriteFile(scene.Run, scene.BaseBytes);
  WriteFile(scene.Replacement, scene.TheirBytes);
  OpenTable(TheTable, scene.Run);
  WatchRunTable(scene.Run);
  CountLevels();
  for (int i = 0; i < kAnswers; ++i) {
    GoToRecord(TheTable, 1 + i * kSpacing);
    StepLevel(kDirectionGermanToEsperanto, ReadLevel(kDirectionGermanToEsperanto), i % 3 != 0);
  }
  std::filesystem::copy_file(scene.Run, scene.MergeOurs, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::rename(scene.Replacement, scene.Run);
}

void CarryIn() {
  if (!CarryOverReplacedTable() || LatestReplacement.Outcome != ReplacementOutcome::kCarriedIn) {
    std::fprintf(stderr, "carry_bench: the session was not carried in\n");
    std::exit(1);
  }
  CloseTable(TheTable);
  StopWatchingRunTable();
}

void MergeDriver(const Scene& scene) {
  if (RunMerge({scene.Base, scene.MergeOurs, scene.Theirs}) != 0) {
    std::fprintf(stderr, "carry_bench: the merge driver failed\n");
    std::exit(1);
  }
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / ("nelvas-carry-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Scene scene;
  scene.Base = (dir / "base.dbf").string();
  scene.Theirs = (dir / "theirs.dbf").string();
  scene.Run = (dir / "vortaro.dbf").string();
  scene.Replacement = (dir / "vortaro.new.dbf").string();
  scene.MergeOurs = (dir / "ours.dbf").string();
  WriteBenchTable(scene.Base, kBenchRecords, -1, 0, BenchWords::Realistic);
  scene.BaseBytes = ReadFile(scene.Base);
  scene.BaseBytes[29] = 0x01;  // code page 437, as nelvas-table new marks a learner's table
  WriteFile(scene.Base, scene.BaseBytes);
  scene.TheirBytes = TheirTable(scene.BaseBytes);
  WriteFile(scene.Theirs, scene.TheirBytes);
  std::printf("a session of %d answers carried into a replaced table of %d pairs (%d levels changed there), "
              "medians of %d interleaved pairs; %s\n",
              kAnswers, kBenchRecords, kTheirChanges, kPairs, DescribeRealisticWords().c_str());
  GoalReport report;
  PrepareSession(scene);  // a first carrying, untimed, leaves the driver's OURS for a first pair that runs it first
  CarryIn();
  const PairedMedians times = TimeInterleaved(
      kPairs, CarryIn, [&] { MergeDriver(scene); }, [&] { PrepareSession(scene); });
  ReportRatio(report, "session carried into the replaced table", times, "nelvas-table merge", kGoal);
  std::filesystem::remove_all(dir);
  return FinishReport(report);
}
