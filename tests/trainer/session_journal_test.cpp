#include "trainer/session_journal.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "seam/file_ops.h"
#include "shell/shell_state.h"
#include "tests/support/table_files.h"

namespace {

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
  void TearDown() override { FileOps = kPosixFileOps; }
  std::string path_;
};

int failing_call = 0;  // the call of the faked service that fails, from 1
int calls = 0;         // calls so far
bool FailsNow() { return ++calls == failing_call; }

int FailingCreate(const char* path, int flags, mode_t mode) {
  if (FailsNow()) return errno = EACCES, -1;
  return kPosixFileOps.Create(path, flags, mode);
}
ssize_t FailingAppend(int file, const void* buffer, size_t count) {
  if (FailsNow()) return errno = ENOSPC, -1;
  return kPosixFileOps.Append(file, buffer, count);
}
ssize_t ShortAppend(int file, const void* buffer, size_t count) {
  return kPosixFileOps.Append(file, buffer, count / 2);
}

}  // namespace

TEST_F(SessionJournalTest, FirstLineComesAfterTheHeaderLaterOnesAlone) {
  const JournalEntry entry = EntryFor("vortoj.dbf");
  ASSERT_TRUE(AppendJournalLine(entry, path_));
  ASSERT_TRUE(AppendJournalLine(entry, path_));
  const std::string line = FormatJournalLine(entry);
  EXPECT_EQ(ReadFileBytes(path_), JournalHeader() + "\n" + line + line);
  EXPECT_NE(line.find("\tvortoj.dbf\t1\t1\t-\t0\t7\t0\t0\t0\t0\t0\t0\t0\t0\t1\t0\t3\t0\t0\t0\t0\t2\t"), std::string::npos);
}

TEST_F(SessionJournalTest, LineCutShortBeforeStaysALineOfItsOwn) {
  WriteFileBytes(path_, JournalHeader() + "\n2024-05-01T18:02:11+02:00\t2024");
  const JournalEntry entry = EntryFor("vortoj.dbf");
  ASSERT_TRUE(AppendJournalLine(entry, path_));
  EXPECT_EQ(ReadFileBytes(path_),
            JournalHeader() + "\n2024-05-01T18:02:11+02:00\t2024\n" + FormatJournalLine(entry));
}

TEST_F(SessionJournalTest, FailuresAreReportedAndLeaveEarlierLinesAlone) {
  struct Case {
    const char* Name;
    TableFileOps Ops;
    int FailingCall;
  };
  TableFileOps open_fails = kPosixFileOps;
  open_fails.Create = FailingCreate;
  TableFileOps write_fails = kPosixFileOps;
  write_fails.Append = FailingAppend;
  TableFileOps write_short = kPosixFileOps;
  write_short.Append = ShortAppend;
  const Case cases[] = {{"open", open_fails, 1}, {"write", write_fails, 1}, {"short write", write_short, 0}};
  const JournalEntry entry = EntryFor("vortoj.dbf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFileBytes(path_, JournalHeader() + "\n" + FormatJournalLine(entry));
    const std::string before = ReadFileBytes(path_);
    FileOps = c.Ops;
    failing_call = c.FailingCall;
    calls = 0;
    EXPECT_FALSE(AppendJournalLine(entry, path_));
    FileOps = kPosixFileOps;
    EXPECT_EQ(ReadFileBytes(path_).substr(0, before.size()), before);
  }
}

TEST_F(SessionJournalTest, JournalInADirectoryThatCannotBeWrittenIsPassedOver) {
  EXPECT_FALSE(AppendJournalLine(EntryFor("vortoj.dbf"), path_ + "/no/such/dir/journal.tsv"));
}
