// The journal read as it comes, a piece at a time: every run is seen once,
// wherever its line lies among the pieces, and every line that is no
// journal line is named once, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/journal_line.h"
#include "tests/support/table_files.h"
#include "tool/reports/journal_reading.h"

namespace {

// A run on vortoj.dbf; `day` tells the runs apart.
std::string RunLine(int day) {
  JournalEntry entry;
  entry.Start = entry.End = "2024-05-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T10:00:00+01:00";
  entry.Table = "vortoj.dbf";
  return FormatJournalLine(entry);
}

// A line of `bytes` bytes that is no journal line.
std::string Junk(size_t bytes) { return std::string(bytes, 'x') + "\n"; }

constexpr size_t kPiece = 64 * 1024;  // what one read takes

struct JournalCase {
  const char* Name;
  std::string Journal;
  std::vector<int> Runs;     // the days of the runs seen, in order
  std::vector<int> Damaged;  // the lines named as no journal lines
};

std::vector<JournalCase> Cases() {
  const std::string header = JournalHeader() + "\n";
  // Junk that ends `before` bytes short of the first piece's end.
  const auto filler = [&header](size_t before) { return Junk(kPiece - header.size() - before - 1); };
  return {
      {"a line end too many at the end", header + RunLine(1) + "\n", {1}, {}},
      {"an empty line between runs", header + RunLine(1) + "\n" + RunLine(2), {1, 2}, {3}},
      {"a run across two pieces", header + filler(20) + RunLine(3) + RunLine(4), {3, 4}, {2}},
      {"a run that ends where a piece ends", header + filler(RunLine(5).size()) + RunLine(5) + RunLine(6), {5, 6}, {2}},
      {"a line longer than any run", header + Junk(10000) + RunLine(7), {7}, {2}},
      {"a line of many pieces", header + RunLine(8) + Junk(3 * kPiece + 5) + RunLine(9), {8, 9}, {3}},
      {"a last run without its line end", header + RunLine(10).substr(0, RunLine(10).size() - 1), {10}, {}},
      {"a long last line without its end", header + RunLine(11) + std::string(2 * kPiece, 'x'), {11}, {3}},
  };
}

TEST(JournalReadingTest, RunsAndDamagedLinesWhereverTheyLieAmongThePieces) {
  const std::string directory = ScratchDirectory();
  for (const JournalCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    const std::string journal = directory + "/nelvas-history.tsv";
    WriteFileBytes(journal, c.Journal);
    std::vector<int> runs;
    std::string why_not;
    bool missing = true;
    testing::internal::CaptureStderr();
    const bool read = ForEachRunOf(
        journal, directory + "/vortoj.dbf",
        [&runs](const JournalEntry& run) { runs.push_back(std::stoi(run.Start.substr(8, 2))); }, why_not, missing);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(read) << why_not;
    EXPECT_FALSE(missing);
    EXPECT_EQ(runs, c.Runs);
    std::string expected;
    for (const int line : c.Damaged) {
      expected += "nelvas-table: " + journal + " line " + std::to_string(line) + " is no journal line; skipped\n";
    }
    EXPECT_EQ(said, expected);
  }
}

// The longest line the trainer writes is read; one byte more is damaged:
// within one piece, across two, and as the last line without its end. A
// run on a table of a long name fills the line to the byte.
TEST(JournalReadingTest, ALineOfTheLongestLengthIsReadAndOneByteMoreIsNot) {
  constexpr size_t kLongestJournalLine = 2 * 4096 + 1024;  // as the reading bounds it
  const std::string directory = ScratchDirectory();
  const std::string journal = directory + "/nelvas-history.tsv";
  const std::string header = JournalHeader() + "\n";
  enum Place { kWithin, kAcross, kLast };
  for (const Place place : {kWithin, kAcross, kLast}) {
    for (const size_t length : {kLongestJournalLine, kLongestJournalLine + 1}) {
      SCOPED_TRACE(std::to_string(length) + " bytes, place " + std::to_string(place));
      JournalEntry entry;
      entry.Start = entry.End = "2024-05-01T10:00:00+01:00";
      entry.Table = "t";
      // The formatted line ends in its line end, which the bound does not count.
      entry.Table += std::string(length + 1 - FormatJournalLine(entry).size(), 'x');
      std::string run = FormatJournalLine(entry);
      ASSERT_EQ(run.size(), length + 1);
      if (place == kLast) run.pop_back();
      // Across: the run starts 100 bytes before the first piece ends.
      const std::string before = place == kAcross ? Junk(kPiece - header.size() - 100 - 1) : "";
      WriteFileBytes(journal, header + before + run);
      int runs = 0;
      std::string why_not;
      bool missing = false;
      testing::internal::CaptureStderr();
      ASSERT_TRUE(ForEachRunOf(journal, directory + "/" + entry.Table, [&runs](const JournalEntry&) { ++runs; },
                               why_not, missing));
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(runs, length == kLongestJournalLine ? 1 : 0) << said;
    }
  }
}

}  // namespace
