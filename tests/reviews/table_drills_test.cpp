#include "reviews/table_drills.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "journal/journal_line.h"
#include "reviews/checkpoint_files.h"
#include "tests/support/table_files.h"

namespace {

const int64_t kFirstDay = DaysOfDate(2016, 1, 1);

// A run of the trainer on `table` that day, drilling a few levels.
std::string RunLine(std::mt19937& random, int64_t day, const std::string& table = "vortoj.dbf") {
  JournalEntry run;
  run.Start = DateOfDays(day) + "T" + std::to_string(10 + random() % 10) + ":05:00+01:00";
  run.End = DateOfDays(day) + "T21:59:00+01:00";
  run.Table = table;
  for (int d = 1; d <= 2; ++d) {
    JournalDirection& direction = run.Directions[d];
    direction.Right = uint32_t(random() % 60);
    direction.Wrong = uint32_t(random() % 20);
    for (int drilled = int(random() % 4); drilled > 0; --drilled) {
      direction.DrilledLevels = uint16_t(direction.DrilledLevels | (1u << (1 + random() % 9)));
    }
    for (uint32_t& count : direction.Counts) count = uint32_t(random() % 600);
  }
  return FormatJournalLine(run);
}

// `runs` runs from `day` on, three a day, now and then one on another
// table, and lines that are no journal lines among them: a word, an empty
// line, one too long, a count above any table's.
std::string RunLines(std::mt19937& random, int runs, int64_t day) {
  std::string text;
  for (int n = 0; n < runs; ++n) {
    text += RunLine(random, day + n / 3, n % 7 == 4 ? "alia.dbf" : "vortoj.dbf");
    if (n % 1999 == 17) text += "no journal line\n";
    if (n % 2503 == 40) text += "\n";
    if (n % 3001 == 99) text += std::string(kLongestJournalLine + 1, 'x') + "\n";
    if (n % 2999 == 8) {
      std::string line = RunLine(random, day + n / 3);
      line.replace(line.rfind('\t') + 1, std::string::npos, "65536\n");
      text += line;
    }
  }
  return text;
}

// The journal of the test: over a megabyte, so that its reading leaves a checkpoint.
std::string BaseJournal(std::mt19937& random) { return JournalHeader() + "\n" + RunLines(random, 7000, kFirstDay); }

// What a reading of the journal is told: the cache folder, the table, the day.
struct Asked {
  std::string Folder;                    // the checkpoints' folder; empty: none
  int64_t LastDay = kFirstDay + 20000;   // runs after it are left out
  std::function<bool(const std::string&)> IsOurTable = [](const std::string& t) { return t == "vortoj.dbf"; };
};

// One reading of the journal: what it told.
struct Reading {
  TableDrills Found;                // the drills and runs
  std::vector<long> NoJournalLines;  // the lines told to be none, in order
};

Reading ReadJournal(const std::string& path, const Asked& asked) {
  Reading result;
  TableDrillsReading how;
  how.IsOurTable = asked.IsOurTable;
  how.NoJournalLine = [&result](long line) { result.NoJournalLines.push_back(line); };
  how.Key = "test\n" + path;
  how.CheckpointFolder = asked.Folder;
  how.LastDay = asked.LastDay;
  std::string why_not;
  bool missing = false;
  EXPECT_TRUE(ReadTableDrills(path, how, result.Found, why_not, missing)) << why_not;
  return result;
}

void ExpectSameReading(const Reading& kept, const Reading& whole) {
  EXPECT_EQ(kept.Found.Runs, whole.Found.Runs);
  EXPECT_EQ(kept.NoJournalLines, whole.NoJournalLines);
  for (int d = 0; d <= 2; ++d) {
    for (int level = 0; level < kScheduleLevels; ++level) {
      EXPECT_EQ(kept.Found.Drills.Days[d][level], whole.Found.Drills.Days[d][level]) << d << " " << level;
    }
  }
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* directory = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(directory)) {
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    closedir(directory);
  }
  return names;
}

void RemoveFilesIn(const std::string& folder) {
  for (const std::string& name : FilesIn(folder)) unlink((folder + "/" + name).c_str());
}

std::string Cut(const std::string& journal, size_t at) { return journal.substr(0, journal.rfind('\n', at) + 1); }

// Writes `journal` over the file at `path` where it stands, keeping its
// inode as the trainer's appends keep it: appended when it only grew.
void WriteInPlace(const std::string& path, const std::string& journal) {
  const std::string written = ReadFileBytes(path);
  if (written == journal) return;
  const bool grown = journal.compare(0, written.size(), written) == 0;
  FILE* file = std::fopen(path.c_str(), grown ? "ab" : "r+b");
  const size_t from = grown ? written.size() : 0;
  std::fwrite(journal.data() + from, 1, journal.size() - from, file);
  std::fclose(file);
  ASSERT_EQ(truncate(path.c_str(), off_t(journal.size())), 0);
}

class TableDrillsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ScratchDirectory() + "/cache/nelvas";
    journal_ = ScratchDirectory() + "/" + kJournalFileName;
  }

  // Reads the journal from the checkpoint folder and whole, expects the
  // same, and tells whether the checkpoint was taken.
  bool ReadBothWays(Asked asked) {
    asked.Folder = folder_;
    const Reading kept = ReadJournal(journal_, asked);
    asked.Folder.clear();
    ExpectSameReading(kept, ReadJournal(journal_, asked));
    return kept.Found.FromCheckpoint;
  }

  std::string folder_;   // the cache folder's checkpoints
  std::string journal_;  // the session journal
};

// A change to a journal that already has a checkpoint, and whether the
// next reading may take the checkpoint.
struct JournalChange {
  const char* What;
  std::function<void(std::string& journal, Asked& asked)> Change;
  bool Taken;
};

}  // namespace

TEST_F(TableDrillsTest, ACheckpointCountsOnlyWhileItIsOfTheJournalsFirstBytes) {
  const std::vector<JournalChange> changes = {
      {"nothing", [](std::string&, Asked&) {}, true},
      {"runs appended, with lines that are none among them and an empty last line", [](std::string& journal, Asked&) {
         std::mt19937 random(5);
         journal += RunLines(random, 40, kFirstDay + 2400) + "damaged\n\n" + RunLines(random, 5, kFirstDay + 2420) + "\n";
       }, true},
      {"the levels of a run changed in place, before the checkpoint", [](std::string& journal, Asked&) {
         const size_t at = journal.find("\t-\t", journal.size() / 3);
         journal.replace(at, 3, "\t9\t");
       }, false},
      {"a run made into no journal line in place, before the checkpoint", [](std::string& journal, Asked&) {
         const size_t at = journal.find("\t-\t", journal.size() / 2);
         journal.replace(at, 3, "\t+\t");
       }, false},
      {"runs put in the middle, as git's union merge does", [](std::string& journal, Asked&) {
         std::mt19937 random(9);
         journal.insert(journal.find('\n', journal.size() / 2) + 1, RunLines(random, 30, kFirstDay + 3000));
       }, false},
      {"the journal cut short", [](std::string& journal, Asked&) { journal = Cut(journal, journal.size() / 2); },
       false},
      {"the journal cut and grown past its old end", [](std::string& journal, Asked&) {
         std::mt19937 random(11);
         journal = Cut(journal, journal.size() - 300) + RunLines(random, 40, kFirstDay + 2390);
       }, false},
      {"another table's runs now judged ours", [](std::string&, Asked& asked) {
         asked.IsOurTable = [](const std::string& t) { return t == "vortoj.dbf" || t == "alia.dbf"; };
       }, false},
      {"a day asked for before the last run kept", [](std::string&, Asked& asked) {
         asked.LastDay = kFirstDay + 300;
       }, false},
  };
  for (const JournalChange& change : changes) {
    SCOPED_TRACE(change.What);
    std::mt19937 random(3);
    std::string journal = BaseJournal(random);
    ASSERT_GT(journal.size(), size_t(kCheckpointEvery));
    WriteFileBytes(journal_, journal);
    RemoveFilesIn(folder_);
    Asked asked;
    ASSERT_FALSE(ReadBothWays(asked));  // leaves the checkpoint
    ASSERT_EQ(FilesIn(folder_).size(), 1u);
    change.Change(journal, asked);
    WriteInPlace(journal_, journal);
    EXPECT_EQ(ReadBothWays(asked), change.Taken);
  }
}

TEST_F(TableDrillsTest, NoCheckpointIsLeftWhereItCouldNotBeTrue) {
  struct Case {
    const char* What;
    std::function<std::string(std::mt19937&)> Journal;
    Asked Ask;
  };
  const std::vector<Case> cases = {
      {"under a megabyte", [](std::mt19937& random) { return JournalHeader() + "\n" + RunLines(random, 3000, kFirstDay); },
       {}},
      {"an empty last line, no damage at the end but once a line follows",
       [](std::mt19937& random) { return BaseJournal(random) + "\n"; }, {}},
      {"a last line without its end, which a run may still be writing",
       [](std::mt19937& random) { std::string j = BaseJournal(random); j.pop_back(); return j; }, {}},
      {"more lines that are none than a checkpoint keeps",
       [](std::mt19937& random) {
         std::string journal = BaseJournal(random);
         for (int n = 0; n < 5000; ++n) journal += "x\n";
         return journal;
       }, {}},
      {"runs after the day asked for", [](std::mt19937& random) { return BaseJournal(random); },
       {"", kFirstDay + 1000, [](const std::string& t) { return t == "vortoj.dbf"; }}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.What);
    std::mt19937 random(8);
    WriteFileBytes(journal_, test.Journal(random));
    RemoveFilesIn(folder_);
    EXPECT_FALSE(ReadBothWays(test.Ask));
    EXPECT_FALSE(ReadBothWays(test.Ask));
    EXPECT_TRUE(FilesIn(folder_).empty());
  }
}

TEST_F(TableDrillsTest, ADamagedCheckpointIsPassedOverAndWrittenAnew) {
  std::mt19937 random(4);
  WriteFileBytes(journal_, BaseJournal(random));
  Asked asked;
  ReadBothWays(asked);
  const std::vector<std::string> checkpoints = FilesIn(folder_);
  ASSERT_EQ(checkpoints.size(), 1u);
  const std::string checkpoint = folder_ + "/" + checkpoints[0];
  const std::string kept = ReadFileBytes(checkpoint);
  ASSERT_TRUE(ReadBothWays(asked));
  // The magic, the key, a damaged line's number, a drill day, the checkpoint's own fingerprint.
  for (const size_t at : {size_t(3), size_t(40), kept.size() / 2, kept.size() - 200, kept.size() - 80}) {
    SCOPED_TRACE(at);
    std::string damaged = kept;
    damaged[at] = char(damaged[at] ^ 0x20);
    WriteFileBytes(checkpoint, damaged);
    EXPECT_FALSE(ReadBothWays(asked));
    EXPECT_TRUE(ReadFileBytes(checkpoint) == kept);
  }
  WriteFileBytes(checkpoint, kept.substr(0, kept.size() - 10));
  EXPECT_FALSE(ReadBothWays(asked));
  EXPECT_TRUE(ReadBothWays(asked));
}

TEST_F(TableDrillsTest, RandomAppendsRewritesAndCutsGiveWhatTheWholeJournalGives) {
  std::mt19937 random(21);
  std::string journal = BaseJournal(random);
  WriteFileBytes(journal_, journal);
  Asked asked;
  int64_t day = kFirstDay + 2400;
  int taken = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    switch (random() % 5) {
      case 0:
      case 1:
      case 2: {  // a few runs, now and then years of them
        const int runs = random() % 3 == 0 ? 7000 : int(random() % 20);
        journal += RunLines(random, runs, day);
        day += runs / 3 + 1;
        break;
      }
      case 3: {  // one run's levels rewritten where it stands
        const size_t at = journal.find("\t-\t", random() % journal.size());
        if (at != std::string::npos) journal.replace(at, 3, "\t4\t");
        break;
      }
      default:
        journal = Cut(journal, std::max<size_t>(journal.size() * 3 / 4, 2 << 20));
    }
    WriteInPlace(journal_, journal);
    taken += ReadBothWays(asked) ? 1 : 0;
  }
  EXPECT_GT(taken, 5);
}
