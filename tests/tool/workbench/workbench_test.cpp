// The learner's workbench: the crash-safe rewrite of delete, pack, dedupe
// and merge, and the pure parts of due, history and stats.
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "seam/file_ops.h"
#include "tests/support/seam_rig.h"
#include "tests/support/subcommand_run.h"
#include "tests/support/table_files.h"
#include "tool/reports/due_levels.h"
#include "tool/history/history_days.h"
#include "tool/reports/level_bars.h"
#include "tool/tool_commands.h"

namespace {

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class RewriteTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetSeam(); }
};

}  // namespace

// Every file call of a delete fails once in turn: until the rename the old
// table stays byte for byte, with no other file beside it; from the rename
// on the new table is in place. The directory's sync comes after the
// rename, so its failure is told but leaves the new table. The new table
// takes the name by a swap with the old one, which is then removed: when
// that removal fails, the old table is left by the new file's name, for
// the next change of the table to remove.
TEST_F(RewriteTest, DeleteFailingAtEachCallLeavesTheOldTableOrTheNewOne) {
  const std::string directory = ScratchDirectory();
  const std::string path = directory + "/vortoj.dbf";
  const std::string old_bytes =
      WordTableBytes({{"unu", "eins", "1", "1"}, {"du", "zwei", "2", "3"}, {"tri", "drei", "4", "5"}});
  WriteFileBytes(path, old_bytes);
  // Every file service of the delete, from the table's opening to the
  // directory's sync, counted; each fails as its service would.
  InstallFaults({.natural_errors = true});
  ASSERT_EQ(RunDelete({path, "2"}), kExitSuccess);
  const std::string new_bytes = ReadFileBytes(path);
  const int total_calls = Faults.calls;
  ASSERT_GE(total_calls, 8);
  for (int n = 1; n <= total_calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " fails");
    WriteFileBytes(path, old_bytes);
    std::filesystem::remove(directory + "/.vortoj.dbf.new-0");
    InstallFaults({.fail_call = n, .natural_errors = true});
    const int exit_code = RunDelete({path, "2"});
    const std::string now = ReadFileBytes(path);
    EXPECT_TRUE(now == old_bytes || now == new_bytes);
    const std::vector<std::string> files = FilesIn(directory);
    if (files.size() == 2 && now == new_bytes) {
      EXPECT_EQ(files, (std::vector<std::string>{".vortoj.dbf.new-0", "vortoj.dbf"}));
      EXPECT_EQ(ReadFileBytes(directory + "/.vortoj.dbf.new-0"), old_bytes) << "only the old table is left";
    } else {
      EXPECT_EQ(files, std::vector<std::string>{"vortoj.dbf"});
    }
    if (now == old_bytes) {
      EXPECT_EQ(exit_code, kExitFileError);
    }
  }
}

// The date in a header that new, delete, pack or dedupe writes is the one
// of the seam's clock, never the system's own: header bytes 1 to 3.
TEST_F(RewriteTest, ChangingCommandsDateTheTableByTheSeamsClock) {
  const std::vector<WordPair> pairs = {{"unu", "eins", "1", "1"}, {"du", "zwei", "2", "3"}, {"unu", "eins", "4", "0"}};
  const std::string dated = BuildTableBytes(WordTableFields(), {{"unu", "eins", "1", "1"}, {"du", "zwei", "2", "3"}},
                                            true, {2});
  struct Case {
    const char* Name;
    std::string Before;  // the table's bytes before the command; empty for none
    std::vector<std::string> Arguments;  // after the subcommand, the table's path first
    int (*Run)(const std::vector<std::string>&);
  };
  const Case cases[] = {
      {"new", "", {}, RunNew},
      {"delete", WordTableBytes(pairs), {"2"}, RunDelete},
      {"pack", dated, {}, RunPack},
      {"dedupe", WordTableBytes(pairs), {}, RunDedupe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = ScratchDirectory() + "/vortoj.dbf";
    if (!c.Before.empty()) WriteFileBytes(path, c.Before);
    StopClockAt({2031, 7, 14});
    std::vector<std::string> arguments = {path};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    ASSERT_EQ(c.Run(arguments), kExitSuccess);
    const std::string after = ReadFileBytes(path);
    ASSERT_GE(after.size(), 4u);
    EXPECT_EQ(after.substr(1, 3), std::string({char(2031 - 1900), 7, 14}));
  }
}

// The three tables of a merge: the ancestor, ours and theirs, each side
// with a change of its own, beside each other in a scratch directory.
struct MergeFiles {
  std::string Directory = ScratchDirectory();
  std::string Base = Directory + "/base.dbf", Ours = Directory + "/ours.dbf", Theirs = Directory + "/theirs.dbf";
  std::string BaseBytes = WordTableBytes({{"unu", "eins", "1", "1"}, {"du", "zwei", "2", "3"}});
  std::string OurBytes = WordTableBytes({{"unu", "eins", "4", "1"}, {"du", "zwei", "2", "3"}});
  std::string TheirBytes =
      WordTableBytes({{"unu", "eins", "1", "1"}, {"du", "zwei", "2", "6"}, {"tri", "drei", "1", "1"}});

  MergeFiles() {
    WriteFileBytes(Base, BaseBytes);
    WriteFileBytes(Ours, OurBytes);
    WriteFileBytes(Theirs, TheirBytes);
  }
  int Merge() const { return RunMerge({Base, Ours, Theirs}); }
};

// The merge writes our table through the same rewrite: with every file
// call failing once in turn, our table is as it was or the merged one, the
// ancestor and their table are never touched, and no other file is left
// but our old table by the new file's name when its removal after the swap
// failed (as for delete above).
TEST_F(RewriteTest, MergeFailingAtEachCallLeavesOurTableOrTheMergedOne) {
  const MergeFiles files;
  InstallFaults({.natural_errors = true});
  ASSERT_EQ(files.Merge(), kExitSuccess);
  const std::string merged_bytes = ReadFileBytes(files.Ours);
  const int total_calls = Faults.calls;
  ASSERT_GE(total_calls, 10);
  for (int n = 1; n <= total_calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " fails");
    WriteFileBytes(files.Ours, files.OurBytes);
    std::filesystem::remove(files.Directory + "/.ours.dbf.new-0");
    InstallFaults({.fail_call = n, .natural_errors = true});
    const int exit_code = files.Merge();
    const std::string now = ReadFileBytes(files.Ours);
    EXPECT_TRUE(now == files.OurBytes || now == merged_bytes);
    if (now == files.OurBytes) {
      EXPECT_EQ(exit_code, kExitFileError);
    }
    EXPECT_EQ(ReadFileBytes(files.Base), files.BaseBytes);
    EXPECT_EQ(ReadFileBytes(files.Theirs), files.TheirBytes);
    std::vector<std::string> left = FilesIn(files.Directory);
    if (now == merged_bytes && left.size() == 4) {
      EXPECT_EQ(ReadFileBytes(files.Directory + "/.ours.dbf.new-0"), files.OurBytes) << "only our old table is left";
      left.erase(left.begin());
    }
    EXPECT_EQ(left, (std::vector<std::string>{"base.dbf", "ours.dbf", "theirs.dbf"}));
  }
}

// The merged table is dated by the seam's clock, as the other changing
// commands date theirs; ours and theirs both carried other dates.
TEST_F(RewriteTest, MergeDatesOurTableByTheSeamsClock) {
  const MergeFiles files;
  StopClockAt({2031, 7, 14});
  ASSERT_EQ(files.Merge(), kExitSuccess);
  const std::string after = ReadFileBytes(files.Ours);
  ASSERT_GE(after.size(), 8u);
  EXPECT_EQ(after.substr(1, 3), std::string({char(2031 - 1900), 7, 14}));
  EXPECT_EQ(after[4], 3) << "the merged table's count";
}

// A table of several megabytes goes out in several writes, long runs of
// kept records from where they lie and short ones gathered: whatever the
// removed records leave, the new table holds exactly the records kept, in
// their order, also when a write moves only half its bytes; a write that
// fails leaves the old table.
TEST_F(RewriteTest, LargeTablePackedInSeveralWritesHoldsExactlyTheKeptRecords) {
  constexpr int kRecords = 30000;  // 83 bytes each: three writes
  std::vector<std::vector<std::string>> records;
  for (int k = 1; k <= kRecords; ++k) {
    records.push_back({"vorto" + std::to_string(k), "Wort" + std::to_string(k), std::to_string(k % 10), "1"});
  }
  const auto flagged_where = [](bool (*flagged)(int)) {
    std::vector<int> deleted;
    for (int k = 1; k <= kRecords; ++k) {
      if (flagged(k)) deleted.push_back(k);
    }
    return deleted;
  };
  const struct {
    const char* what;
    std::vector<int> deleted;  // the records flagged, from 1
  } patterns[] = {
      {"every other record", flagged_where([](int k) { return k % 2 == 0; })},
      {"the first record", {1}},
      {"one record in the second write", {15000}},
      {"a run across the end of the first write", flagged_where([](int k) { return k > 12000 && k <= 14000; })},
      {"all but the last record", flagged_where([](int k) { return k < kRecords; })},
      {"every record", flagged_where([](int) { return true; })},
  };
  // A failing write fails the pack only where the table takes more than
  // one write: that is where the fault strikes.
  const struct {
    const char* what;
    FaultPlan plan;
    bool fails;  // where the table takes more than one write
  } faults[] = {
      {"the first write moves half its bytes", {.fail_write = 1, .short_transfer = true}, false},
      {"the third write moves half its bytes", {.fail_write = 3, .short_transfer = true}, false},
      {"the second write fails", {.fail_write = 2, .error = ENOSPC}, true},
  };
  const std::string path = ScratchDirectory() + "/vortoj.dbf";
  for (const auto& pattern : patterns) {
    SCOPED_TRACE(std::string(pattern.what) + " flagged");
    std::vector<std::vector<std::string>> kept;
    for (int k = 1; k <= kRecords; ++k) {
      if (!std::binary_search(pattern.deleted.begin(), pattern.deleted.end(), k)) kept.push_back(records[size_t(k - 1)]);
    }
    const std::string old_bytes = BuildTableBytes(WordTableFields(), records, true, pattern.deleted);
    const std::string new_bytes = BuildTableBytes(WordTableFields(), kept);  // dated as the clock below
    WriteFileBytes(path, old_bytes);
    StopClockAt({1999, 1, 1});
    InstallFaults({});
    ASSERT_EQ(RunSubcommand(RunPack, {path}).ExitCode, kExitSuccess);
    const int writes = Faults.writes;
    RemoveFaults();
    EXPECT_TRUE(ReadFileBytes(path) == new_bytes);
    for (const auto& fault : faults) {
      SCOPED_TRACE(fault.what);
      WriteFileBytes(path, old_bytes);
      InstallFaults(fault.plan);
      const Outcome outcome = RunSubcommand(RunPack, {path});
      RemoveFaults();
      const bool fails = fault.fails && writes > 1;
      EXPECT_EQ(outcome.ExitCode, fails ? kExitFileError : kExitSuccess) << outcome.Err;
      EXPECT_TRUE(ReadFileBytes(path) == (fails ? old_bytes : new_bytes));
    }
  }
}

TEST_F(RewriteTest, NewTableKeepsThePermissions) {
  const std::string directory = ScratchDirectory();
  const std::string path = directory + "/vortoj.dbf";
  WriteFileBytes(path, WordTableBytes({{"unu", "eins", "1", "1"}, {"du", "zwei", "2", "3"}}));
  std::filesystem::permissions(path, std::filesystem::perms(0640));
  ASSERT_EQ(RunDelete({path, "1"}), kExitSuccess);
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(ReadFileBytes(path).size(), WordTableBytes({{"du", "zwei", "2", "3"}}).size());
}

TEST_F(RewriteTest, TableBehindASymbolicLinkIsReplacedAndTheLinkStays) {
  const std::string directory = ScratchDirectory();
  std::filesystem::create_directory(directory + "/tables");
  const std::string target = directory + "/tables/vortoj.dbf";
  WriteFileBytes(target, WordTableBytes({{"unu", "eins", "1", "1"}, {"du", "zwei", "2", "3"}}));
  std::filesystem::create_symlink("tables/vortoj.dbf", directory + "/ligo.dbf");
  ASSERT_EQ(RunDelete({directory + "/ligo.dbf", "1"}), kExitSuccess);
  EXPECT_TRUE(std::filesystem::is_symlink(directory + "/ligo.dbf"));
  EXPECT_EQ(ReadFileBytes(target).size(), WordTableBytes({{"du", "zwei", "2", "3"}}).size());
  EXPECT_EQ(FilesIn(directory + "/tables"), std::vector<std::string>{"vortoj.dbf"});
}

namespace {

JournalEntry RunOn(const std::string& date, uint16_t de_levels, uint16_t ed_levels) {
  JournalEntry entry;
  entry.Start = entry.End = date + "T10:00:00+01:00";
  entry.Table = "vortoj.dbf";
  entry.Directions[1].DrilledLevels = de_levels;
  entry.Directions[2].DrilledLevels = ed_levels;
  return entry;
}

// The last drills that `runs` tell, noted as the journal's reading notes them.
LastDrills DrillsOf(const std::vector<JournalEntry>& runs) {
  LastDrills last = NoDrillsYet();
  for (const JournalEntry& run : runs) NoteDrills(run, last);
  return last;
}

}  // namespace

TEST(DueLevelsTest, LevelIsDueAfterTwoToTheLevelLessOneDays) {
  PairCounts counts;
  for (int k = 0; k < kCountedLevels; ++k) counts.Levels[1][k] = counts.Levels[2][k] = 5;
  counts.Levels[2][6] = 0;  // a level without words is never due
  const int64_t today = DaysOfDate(2024, 5, 20);
  const std::vector<JournalEntry> entries = {
      RunOn("2024-05-19", 1u << 1, 0),             // level 1, a day ago: due
      RunOn("2024-05-19", 1u << 2, 0),             // level 2, a day ago: not yet
      RunOn("2024-05-16", (1u << 3) | (1u << 4), 0),  // level 3, 4 days ago: due; level 4 (8 days): not yet
      RunOn("2024-05-20", 0, 1u << 1),             // E->D level 1, today: not due
      RunOn("2023-01-01", 0xFFFF & ~1u, 0x3FE),    // long ago: everything
      RunOn("2024-05-12", 1u << 4, 1u << 9),        // 8 days ago, but level 4 was drilled since
  };
  const std::vector<DueLevel> due = FindDueLevels(DrillsOf(entries), counts, today);
  std::vector<std::string> got;
  for (const DueLevel& level : due) {
    got.push_back(std::to_string(level.Direction) + ":" + std::to_string(level.Level) + "+" +
                  std::to_string(level.Overdue));
  }
  // Level 5 of D->E was drilled 505 days ago, due every 16: 489 days over;
  // most overdue first, the same by level.
  const std::vector<std::string> expected = {"1:5+489", "1:6+473", "1:7+441", "1:8+377", "1:9+249",
                                             "1:1+0",   "1:3+0",   "2:2+503", "2:3+501",
                                             "2:4+497", "2:5+489", "2:7+441", "2:8+377"};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(DescribeDueLevels({}, today), "nothing is due\n");
}

TEST(DueLevelsTest, NeverDrilledComesFirstAndIsSaid) {
  PairCounts counts;
  counts.Levels[1][2] = 3;
  counts.Levels[1][1] = 1;
  const int64_t today = DaysOfDate(2024, 5, 20);
  const std::vector<DueLevel> due = FindDueLevels(DrillsOf({RunOn("2024-05-10", 1u << 1, 0)}), counts, today);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(DescribeDueLevels(due, today),
            "D->E (German to Esperanto):\n"
            "  level 2: 3 words, never drilled\n"
            "  level 1: 1 word, last drilled 2024-05-10 (10 days ago; due every 1 day)\n"
            "E->D (Esperanto to German):\n"
            "  nothing is due\n");
}

TEST(HistoryDaysTest, DayTakesTheLastRunsWordsAndAllItsAnswers) {
  JournalEntry morning = RunOn("2024-05-01", 0, 0), evening = RunOn("2024-05-01", 0, 0),
               next = RunOn("2024-05-03", 0, 0);
  morning.Directions[1].Right = 4;
  evening.Directions[1].Right = 6;
  evening.Directions[2].Wrong = 2;
  morning.Directions[1].Counts[1] = 99;
  evening.Directions[1].Counts[1] = 10;
  evening.Directions[1].Counts[3] = 1;
  evening.Directions[1].Counts[4] = 7;
  evening.Directions[2].Counts[9] = 5;
  evening.Directions[2].Counts[0] = 1000;  // level 0 is in no band
  const std::vector<HistoryDay> days = GatherHistoryDays({next, morning, evening});
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(DateOfDays(days[0].Day), "2024-05-01");
  EXPECT_EQ(days[0].Right[1], 10u);
  EXPECT_EQ(days[0].Wrong[2], 2u);
  EXPECT_EQ(days[0].Bands[1][0], 11u);
  EXPECT_EQ(days[0].Bands[1][1], 7u);
  EXPECT_EQ(days[0].Bands[2][2], 5u);
  EXPECT_EQ(DateOfDays(days[1].Day), "2024-05-03");
}

TEST(LevelBarsTest, BarsAreScaledToTheLargestCount) {
  struct Case {
    uint32_t Count, Most;
    int Width;
    size_t Cells;
  };
  const Case cases[] = {{0, 10, 25, 0}, {10, 10, 25, 25}, {5, 10, 25, 13}, {1, 65535, 25, 1}, {3, 0, 25, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Count) + " of " + std::to_string(c.Most));
    EXPECT_EQ(Bar(c.Count, c.Most, c.Width).size(), 3 * c.Cells);
  }
}

namespace {

// The records of a table of WordTableFields() as "flag word word levels":
// "*unu/eins/31" for a record flagged deleted with the levels 3 and 1.
std::vector<std::string> RecordsShown(const std::string& bytes) {
  const uint32_t count = static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8;
  const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
  const size_t length = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  std::vector<std::string> shown;
  const auto word = [](std::string text) { return text.substr(0, text.find_last_not_of(' ') + 1); };
  for (uint32_t k = 0; k < count; ++k) {
    const std::string record = bytes.substr(header + k * length, length);
    shown.push_back(std::string(record[0] == '*' ? "*" : "") + word(record.substr(1, 40)) + "/" +
                    word(record.substr(41, 40)) + "/" + record.substr(81, 2));
  }
  return shown;
}

}  // namespace

// A copy flagged deleted never stays in place of a live one: a later pack
// would lose the pair. The copy that stays takes the higher level of all
// copies in each direction.
TEST_F(RewriteTest, DedupeKeepsALiveCopyWithTheHighestLevels) {
  const struct {
    const char* what;
    std::vector<std::vector<std::string>> records;
    std::vector<int> deleted;
    std::vector<std::string> left;
  } cases[] = {
      {"the first copy deleted", {{"unu", "eins", "1", "1"}, {"unu", "eins", "3", "2"}, {"du", "zwei", "1", "1"}}, {1},
       {"unu/eins/32", "du/zwei/11"}},
      {"a deleted copy has the higher levels", {{"unu", "eins", "5", "0"}, {"unu", "eins", "1", "4"}}, {1},
       {"unu/eins/54"}},
      {"a later copy deleted", {{"unu", "eins", "2", "2"}, {"unu", "eins", "7", "1"}}, {2}, {"unu/eins/72"}},
      {"every copy deleted", {{"unu", "eins", "2", "6"}, {"du", "zwei", "1", "1"}, {"unu", "eins", "4", "1"}}, {1, 3},
       {"*unu/eins/46", "du/zwei/11"}},
      {"two live copies and a deleted one", {{"unu", "eins", "9", "0"}, {"unu", "eins", "1", "1"}, {"unu", "eins", "0", "8"}},
       {1}, {"unu/eins/98"}},
  };
  const std::string path = ScratchDirectory() + "/vortoj.dbf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(path, BuildTableBytes(WordTableFields(), c.records, true, c.deleted));
    testing::internal::CaptureStdout();
    const int exit_code = RunDedupe({path});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(exit_code, kExitSuccess);
    EXPECT_EQ(RecordsShown(ReadFileBytes(path)), c.left);
  }
}

// An edit of both words and a level is one write of the record: whichever
// file call fails, the pair is as it was or as it was asked to be, never a
// new word beside an old one (a kill between two field writes did that).
TEST_F(RewriteTest, EditFailingAtEachCallLeavesThePairWholeOldOrNew) {
  const std::string path = ScratchDirectory() + "/vortoj.dbf";
  const std::vector<std::vector<std::string>> before = {{"unu", "eins", "1", "1"}, {"du", "zwei", "2", "3"}};
  const std::vector<std::string> edit = {path, "2", "--eo", "kvar", "--de", "vier", "--level-de", "9"};
  WriteFileBytes(path, BuildTableBytes(WordTableFields(), before));
  InstallFaults({.natural_errors = true});
  testing::internal::CaptureStdout();
  const int exit_code = RunEdit(edit);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(exit_code, kExitSuccess);
  const int total_calls = Faults.calls;
  RemoveFaults();
  const std::vector<std::string> old_records = {"unu/eins/11", "du/zwei/23"};
  const std::vector<std::string> new_records = {"unu/eins/11", "kvar/vier/93"};
  ASSERT_EQ(RecordsShown(ReadFileBytes(path)), new_records);
  for (int n = 1; n <= total_calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " fails");
    WriteFileBytes(path, BuildTableBytes(WordTableFields(), before));
    InstallFaults({.fail_call = n, .natural_errors = true});
    testing::internal::CaptureStdout();
    RunEdit(edit);
    RemoveFaults();
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> now = RecordsShown(ReadFileBytes(path));
    EXPECT_TRUE(now == old_records || now == new_records) << now[1];
  }
}
