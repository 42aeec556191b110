/*
 * Checks how session lines are appended to a journal file: the header, a torn last line, failing
 * file calls, paths that are something other than a plain file, and several processes at once.
 * EntryFor builds an entry from global counters, and the fixture supplies the path. Most
 * expectations compare the whole file with JournalHeader and FormatJournalLine. The header text
 * comes without its newline, whereas a formatted line ends with its own.
 */
#include "trainer/session_journal.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "seam/file_ops.h"
#include "shell/shell_state.h"
#include "tests/support/seam_rig.h"
#include "tests/support/table_files.h"

namespace {

// Overwrites the shared RunTally and level counts, so earlier tests cannot leak into the entry.
// The two directions get different figures, which makes swapped columns show up.
JournalEntry EntryFor(const std::string& table) {
  RunTally = SessionTally{};
  CountVerdict(kDirectionGermanToEsperanto, true);
  CountVerdict(kDirectionGermanToEsperanto, false);
  CountVerdict(kDirectionEsperantoToGerman, true);
  CountDrilledLevel(kDirectionEsperantoToGerman, 3);
  for (int k = 0; k < kLevels; ++k) LevelCounts[1][k] = LevelCounts[2][k] = 0;
  LevelCounts[1][1] = 7;
  LevelCounts[2][4] = 2;
  return EntryOfRun(table, 0, 60);
}

class SessionJournalTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = ScratchDirectory() + "/" + kJournalFileName; }
  void TearDown() override { ResetSeam(); }
  std::string path_;
};

}  // namespace

TEST_F(SessionJournalTest, FirstLineComesAfterTheHeaderLaterOnesAlone) {
  const JournalEntry entry = EntryFor("vortoj.dbf");
  ASSERT_TRUE(AppendJournalLine(entry, path_));
  ASSERT_TRUE(AppendJournalLine(entry, path_));
  const std::string line = FormatJournalLine(entry);
  EXPECT_EQ(ReadFileBytes(path_), JournalHeader() + "\n" + line + line);
  // Traces EntryFor's numbers: one right, one wrong, "-" as no level was drilled, then ten level
  // counts with 7 at level 1. The other direction follows with 1, 0, drilled level 3, and 2 at
  // level 4.
  EXPECT_NE(line.find("\tvortoj.dbf\t1\t1\t-\t0\t7\t0\t0\t0\t0\t0\t0\t0\t0\t1\t0\t3\t0\t0\t0\t0\t2\t"), std::string::npos);
}

TEST_F(SessionJournalTest, LineCutShortBeforeStaysALineOfItsOwn) {
  // The second line has no newline at its end. The append has to supply one first, or the new
  // entry would run on from the fragment.
  WriteFileBytes(path_, JournalHeader() + "\n2024-05-01T18:02:11+02:00\t2024");
  const JournalEntry entry = EntryFor("vortoj.dbf");
  ASSERT_TRUE(AppendJournalLine(entry, path_));
  EXPECT_EQ(ReadFileBytes(path_),
            JournalHeader() + "\n2024-05-01T18:02:11+02:00\t2024\n" + FormatJournalLine(entry));
}

TEST_F(SessionJournalTest, FailuresAreReportedAndLeaveEarlierLinesAlone) {
  struct Case {
    const char* Name;
    FaultPlan Plan;
  };
  const Case cases[] = {
      {"open", {.error = EACCES, .fail_kind = FileCall::kCreate, .fail_call = 1}},
      {"write", {.error = ENOSPC, .fail_kind = FileCall::kAppend, .fail_call = 1}},
      {"short write", {.short_transfer = true, .fail_kind = FileCall::kAppend, .fail_call = 1}},
  };
  const JournalEntry entry = EntryFor("vortoj.dbf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The starting journal is written and read back before the faults go in, so they strike only
    // the append.
    WriteFileBytes(path_, JournalHeader() + "\n" + FormatJournalLine(entry));
    const std::string before = ReadFileBytes(path_);
    InstallFaults(c.Plan);
    EXPECT_FALSE(AppendJournalLine(entry, path_));
    RemoveFaults();
    // Only the old length is compared, since a short write may leave part of a line behind it.
    EXPECT_EQ(ReadFileBytes(path_).substr(0, before.size()), before);
  }
}

TEST_F(SessionJournalTest, JournalInADirectoryThatCannotBeWrittenIsPassedOver) {
  EXPECT_FALSE(AppendJournalLine(EntryFor("vortoj.dbf"), path_ + "/no/such/dir/journal.tsv"));
}

TEST_F(SessionJournalTest, WhatIsNoJournalOfItsOwnIsLeftAloneWithTheReason) {
  const std::string dir = path_.substr(0, path_.rfind('/'));
  const std::string victim = dir + "/vortoj.dbf";
  struct Case {
    const char* Name;
    void (*Make)(const std::string& journal, const std::string& victim);
    const char* Reason;  // part of what the learner is told
  };
  const Case cases[] = {
      {"a symbolic link", [](const std::string& j, const std::string& v) { ASSERT_EQ(symlink(v.c_str(), j.c_str()), 0); },
       "symbolic link"},
      {"a hard link to the table", [](const std::string& j, const std::string& v) { ASSERT_EQ(link(v.c_str(), j.c_str()), 0); },
       "another name"},
      {"a FIFO", [](const std::string& j, const std::string&) { ASSERT_EQ(mkfifo(j.c_str(), 0600), 0); }, "no regular file"},
      {"a directory", [](const std::string& j, const std::string&) { ASSERT_EQ(mkdir(j.c_str(), 0700), 0); }, "directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Removes a link itself and not its target. The victim is then rewritten before Make, because
    // a hard link needs an existing file.
    std::filesystem::remove_all(path_);
    WriteFileBytes(victim, "a table's bytes\x1A");
    c.Make(path_, victim);
    std::string why_not;
    EXPECT_FALSE(AppendJournalLine(EntryFor("vortoj.dbf"), path_, &why_not));
    EXPECT_NE(why_not.find(c.Reason), std::string::npos) << why_not;
    EXPECT_EQ(ReadFileBytes(victim), "a table's bytes\x1A");
  }
}

TEST_F(SessionJournalTest, TrainersEndingTogetherWriteOneHeader) {
  constexpr int kTrainers = 8;
  // Built before the fork, so all children append identical bytes and their order cannot matter.
  const JournalEntry entry = EntryFor("vortoj.dbf");
  for (int round = 0; round < 5; ++round) {
    std::filesystem::remove_all(path_);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> trainers;
    for (int t = 0; t < kTrainers; ++t) {
      const pid_t child = fork();
      if (child == 0) {
        char byte;
        // A pipe reports its end only once no process holds the write end, so each child must drop
        // its inherited copy.
        close(go[1]);
        if (read(go[0], &byte, 1) < 0) _exit(2);
        _exit(AppendJournalLine(entry, path_) ? 0 : 1);
      }
      trainers.push_back(child);
    }
    close(go[0]);
    close(go[1]);  // every trainer ends at once
    for (const pid_t child : trainers) {
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string expected = JournalHeader() + "\n";
    for (int t = 0; t < kTrainers; ++t) expected += FormatJournalLine(entry);
    EXPECT_EQ(ReadFileBytes(path_), expected);
  }
}
