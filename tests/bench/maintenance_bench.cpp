// The maintenance operations over a table of 65,535 records of realistic
// words, each beside its limit, the plain loop of one pread per record,
// in interleaved pairs of runs:
//   - one look-up search for a piece of a German word that fewer than a
//     page of words hold (goal: within 1.3 times the plain loop);
//   - moving a level that holds 6,000 words, with its file calls counted
//     (goal: one write for each moved record and no other, one read a
//     record); its time is shown for reference.
// Each figure is printed beside its goal; the last line names the missed
// goals, and the exit code is 1 when one was missed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "console/screen.h"
#include "maintenance/maintenance.h"
#include "seam/file_ops.h"
#include "shell/shell_state.h"
#include "tests/bench/goal_report.h"
#include "tests/bench/pread_loop.h"
#include "tests/support/bench_table.h"
#include "trainer/level_statistics.h"

namespace {

constexpr int kSearchPairs = 21;
constexpr int kMovePairs = 11;
constexpr int kMovedLevel = 5;
constexpr int kMovedWords = 6000;
constexpr int kFewDozen = 48;  // reads beyond one a record
constexpr int kFewestMatches = 1, kMostMatches = 9;  // a search's matches: less than a page

std::string pending_keys;   // typed one per wait, like a learner
long long file_writes = 0;
long long file_reads = 0;
volatile uint64_t sink;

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

std::string Capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Six ASCII letters out of a German word of the table that between
// kFewestMatches and kMostMatches words hold, in small letters as a learner
// types them; the same every run.
std::string RareSearchTerm() {
  std::vector<std::string> words;
  for (const auto& pair : BenchWordPairs(kBenchRecords, BenchWords::Realistic))
    words.push_back(Capitals(pair.second));
  std::mt19937 random(3);
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::string& word = words[random() % words.size()];
    if (word.size() < 8) continue;
    const std::string term = word.substr(2, 6);
    bool ascii_letters = true;
    for (char c : term) ascii_letters = ascii_letters && c >= 'A' && c <= 'Z';
    if (!ascii_letters) continue;
    int matches = 0;
    for (const std::string& other : words) matches += other.find(term) != std::string::npos;
    if (matches >= kFewestMatches && matches <= kMostMatches) {
      std::string typed = term;
      for (char& c : typed) c = static_cast<char>(c - 'A' + 'a');
      return typed;
    }
  }
  return "wort6553";  // seven of the numbered words
}

void SearchOnce(const std::string& path, const std::string& text) {
  OpenTable(TheTable, path);
  StartConsoleWithKeys(text + "\r#\r");
  LookUpWords('D');
  CloseTable(TheTable);
}

void BenchSearch(GoalReport& report, const std::string& path) {
  const std::string term = RareSearchTerm();
  const PairedMedians times = TimeInterleaved(
      kSearchPairs, [&] { SearchOnce(path, term); }, [&] { sink = PlainPreadLoop(path); });
  ReportRatio(report, "look-up search of '" + term + "'", times, "plain pread loop", 1.3);
}

// Writes the table with kMovedWords on kMovedLevel, opens and counts it.
void PrepareMoveTable(const std::string& path) {
  WriteBenchTable(path, kBenchRecords, kMovedLevel, kMovedWords, BenchWords::Realistic);
  OpenTable(TheTable, path);
  CountLevels();
  StartConsoleWithKeys(std::to_string(kMovedLevel) + "0");
}

void MoveCounted() {
  file_writes = file_reads = 0;
  FileOps.WriteAt = CountedWrite;
  FileOps.ReadAt = CountedRead;
  MoveLevel('D');
  FileOps = kPosixFileOps;
  CloseTable(TheTable);
}

void BenchMove(GoalReport& report, const std::string& plain_path, const std::string& path) {
  const PairedMedians times = TimeInterleaved(
      kMovePairs, MoveCounted, [&] { sink = PlainPreadLoop(plain_path); }, [&] { PrepareMoveTable(path); });
  ReportRatio(report, "move of a level of " + std::to_string(kMovedWords) + " words", times, "plain pread loop",
              0);
  ReportFigure(report, "move of a level, file writes", std::to_string(file_writes) + " writes",
               std::to_string(kMovedWords) + " (one a moved word)", file_writes == kMovedWords);
  ReportFigure(report, "move of a level, file reads", "N + " + std::to_string(file_reads - kBenchRecords) + " reads",
               "<= N + " + std::to_string(kFewDozen), file_reads <= kBenchRecords + kFewDozen);
  std::filesystem::remove(path);
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / ("nelvas-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string table_path = (dir / "granda.dbf").string();
  WriteBenchTable(table_path, kBenchRecords, -1, 0, BenchWords::Realistic);
  std::printf("maintenance on %d records, medians of interleaved pairs (%d for the search, %d for the move); %s\n",
              kBenchRecords, kSearchPairs, kMovePairs, DescribeRealisticWords().c_str());
  GoalReport report;
  BenchSearch(report, table_path);
  BenchMove(report, table_path, table_path + ".move.dbf");
  std::filesystem::remove_all(dir);
  return FinishReport(report);
}
