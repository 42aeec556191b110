// The table tool when a file service fails on cue: what the user is told,
// the exit code, and the table left as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "journal/journal_line.h"
#include "seam/file_ops.h"
#include "table/word_table.h"
#include "tests/support/seam_rig.h"
#include "tests/support/subcommand_run.h"
#include "tests/support/table_files.h"
#include "tool/tool_commands.h"

namespace {

class ToolFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileOps = kPosixFileOps;
    directory_ = ScratchDirectory();
    path_ = directory_ + "/vortoj.dbf";
  }
  void TearDown() override { FileOps = kPosixFileOps; }

  std::string WriteTable() {
    const std::string bytes = WordTableBytes({{"hundo", "Hund", "1", "2"}, {"kato", "Katze", "3", "4"}});
    WriteFileBytes(path_, bytes);
    return bytes;
  }

  std::string directory_;
  std::string path_;
};

TEST_F(ToolFaultTest, FailedLockRefusesAnImportOnlyWhenTheTableIsInUse) {
  const struct {
    const char* what;
    int error;
    int exit_code;
    const char* told;  // part of standard error, or of standard output when it stored
  } cases[] = {
      {"held by another program", EWOULDBLOCK, kExitFileError, "it is in use by another nelvas run or by nelvas-table"},
      // A file system without locks: the lock protects, it is no condition of use.
      {"no locks on this file system", ENOLCK, kExitSuccess, "1 pair stored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = WriteTable();
    WriteFileBytes(directory_ + "/list.csv", "birdo,Vogel\n");
    InstallFaults({.error = c.error, .fail_kind = FileCall::kLock, .fail_call = 1});
    const Outcome outcome = RunSubcommand(RunImport, {path_, directory_ + "/list.csv"});
    RemoveFaults();
    EXPECT_EQ(outcome.ExitCode, c.exit_code);
    EXPECT_EQ(Faults.calls, 1);
    if (c.exit_code == kExitFileError) {
      EXPECT_NE(outcome.Err.find("cannot open " + path_ + ": " + c.told), std::string::npos) << outcome.Err;
      EXPECT_EQ(ReadFileBytes(path_), bytes);
    } else {
      EXPECT_NE(outcome.Out.find(c.told), std::string::npos) << outcome.Out;
      EXPECT_GT(ReadFileBytes(path_).size(), bytes.size());
    }
  }
}

TEST_F(ToolFaultTest, FailedCreateOrWriteInNewLeavesNoTable) {
  const struct {
    const char* what;
    FaultPlan plan;
    const char* told;
  } cases[] = {
      {"create fails", {.error = ENOSPC, .fail_kind = FileCall::kCreate, .fail_call = 1}, "No space left on device"},
      {"write fails", {.error = ENOSPC, .fail_kind = FileCall::kWriteAt, .fail_call = 1}, "No space left on device"},
      {"write stores nothing", {.nothing_moved = true, .fail_kind = FileCall::kWriteAt, .fail_call = 1},
       "Input/output error"},
      {"close fails", {.error = ENOSPC, .fail_kind = FileCall::kClose, .fail_call = 1}, "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path_);
    InstallFaults(c.plan);
    const Outcome outcome = RunSubcommand(RunNew, {path_});
    RemoveFaults();
    EXPECT_EQ(outcome.ExitCode, kExitFileError);
    EXPECT_EQ(outcome.Err, "nelvas-table: cannot create " + path_ + ": " + c.told + "\n");
    EXPECT_EQ(outcome.Out, "");
    EXPECT_FALSE(std::filesystem::exists(path_)) << "a table not written whole is removed again";
  }
}

TEST_F(ToolFaultTest, FailedReadInCheckIsReportedAndChangesNothing) {
  const struct {
    int failing_read;   // 1 header, 2 descriptors, 3 the byte after the records, 4 the words for their
                        // code page, 5 record 1
    int exit_code;
    const char* told;   // part of standard error, or of check's report on standard output
    bool reported;      // whether check's report tells it
  } cases[] = {
      {1, kExitFileError, "nelvas-table: cannot read %s: Input/output error\n", false},
      {2, kExitFileError, "nelvas-table: cannot read %s: Input/output error\n", false},
      {3, kExitFileError, "  the byte after the last record cannot be read\n", true},
      {4, kExitFileError, "  the words of its records cannot be read\n", true},
      {5, kExitFileError, "  record 1 cannot be read\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing_read);
    const std::string bytes = WriteTable();
    InstallFaults({.fail_kind = FileCall::kReadAt, .fail_call = c.failing_read});
    const Outcome outcome = RunSubcommand(RunCheck, {path_});
    RemoveFaults();
    EXPECT_EQ(outcome.ExitCode, c.exit_code);
    char told[512];
    std::snprintf(told, sizeof told, c.told, path_.c_str());
    const std::string& where = c.reported ? outcome.Out : outcome.Err;
    EXPECT_NE(where.find(told), std::string::npos) << where;
    if (c.reported) {
      EXPECT_NE(outcome.Out.find(path_ + ": not a word table the trainer can use"), std::string::npos);
    }
    EXPECT_EQ(ReadFileBytes(path_), bytes);
  }
}

// The word list is read through the file services like the table: a list
// that cannot be opened, or read to its end, stores nothing.
TEST_F(ToolFaultTest, FailedListReadInImportStoresNothing) {
  const std::string list = directory_ + "/list.csv";
  const struct {
    const char* what;
    FaultPlan plan;
    std::string told;  // part of standard error
  } cases[] = {
      {"open fails", {.error = EACCES, .fail_kind = FileCall::kOpen, .fail_call = 1},
       "nelvas-table: cannot read " + list + ": Permission denied\n"},
      {"read fails", {.fail_kind = FileCall::kRead, .fail_call = 1},
       "cannot read " + list + " to its end; the table keeps the 0 pairs stored before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = WriteTable();
    WriteFileBytes(list, "birdo,Vogel\n");
    InstallFaults(c.plan);
    const Outcome outcome = RunSubcommand(RunImport, {path_, list});
    RemoveFaults();
    EXPECT_EQ(outcome.ExitCode, kExitFileError);
    EXPECT_NE(outcome.Err.find(c.told), std::string::npos) << outcome.Err;
    EXPECT_EQ(ReadFileBytes(path_), bytes);
  }
}

// history --svg writes its picture through the file services too.
TEST_F(ToolFaultTest, FailedSvgWriteInHistoryIsReported) {
  WriteTable();
  JournalEntry run;
  run.Start = "2026-12-01T10:00:00+01:00";
  run.End = "2026-12-01T10:20:00+01:00";
  run.Table = path_;
  const std::string journal = directory_ + "/nelvas-history.tsv";
  WriteFileBytes(journal, JournalHeader() + "\n" + FormatJournalLine(run));
  const std::string svg = directory_ + "/progress.svg";
  const struct {
    const char* what;
    FaultPlan plan;
    const char* told;
  } cases[] = {
      {"create fails", {.error = ENOSPC, .fail_kind = FileCall::kCreate, .fail_call = 1}, "No space left on device"},
      {"write fails", {.error = ENOSPC, .fail_kind = FileCall::kWriteAt, .fail_call = 1}, "No space left on device"},
      {"close fails", {.error = EIO, .fail_kind = FileCall::kClose, .fail_call = 2}, "Input/output error"},
  };
  // The picture goes to a fresh file beside it, renamed over it: a failure
  // leaves the old picture whole and nothing beside it.
  WriteFileBytes(svg, "an older picture");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallFaults(c.plan);
    const Outcome outcome = RunSubcommand(RunHistory, {path_, "--svg", svg, "--journal", journal});
    RemoveFaults();
    EXPECT_EQ(outcome.ExitCode, kExitFileError);
    EXPECT_EQ(outcome.Err.rfind("nelvas-table: cannot write " + svg + ": ", 0), 0u) << outcome.Err;
    EXPECT_NE(outcome.Err.find(std::string(c.told) + "\n"), std::string::npos) << outcome.Err;
    EXPECT_EQ(ReadFileBytes(svg), "an older picture");
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      EXPECT_EQ(entry.path().filename().string().find(".progress.svg.new-"), std::string::npos);
    }
  }
  ASSERT_EQ(RunSubcommand(RunHistory, {path_, "--svg", svg, "--journal", journal}).ExitCode, kExitSuccess);
  EXPECT_NE(ReadFileBytes(svg).find("<svg"), std::string::npos);
}

TEST_F(ToolFaultTest, CheckOfAMissingFileIsAFileError) {
  const Outcome outcome = RunSubcommand(RunCheck, {directory_ + "/mankas.dbf"});
  EXPECT_EQ(outcome.ExitCode, kExitFileError);
  EXPECT_EQ(outcome.Err, "nelvas-table: cannot read " + directory_ + "/mankas.dbf: No such file or directory\n");
}

}  // namespace
