// The table tool when a file service fails on cue: what the user is told,
// the exit code, and the table left as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "seam/file_ops.h"
#include "table/word_table.h"
#include "tests/support/table_files.h"
#include "tool/tool_commands.h"

namespace {

// The call of one kind that fails (from 1), how, and the calls so far.
struct CallFault {
  int FailCall = 0;  // the number of the call that fails, 0 for none
  int Error = EIO;   // its errno
  int Calls = 0;     // calls made
};
CallFault Fault;

// Whether the call just made is the one to fail; sets errno when it is.
bool FailsNow() {
  if (++Fault.Calls != Fault.FailCall) return false;
  errno = Fault.Error;
  return true;
}

// What a subcommand did: its exit code and what it wrote.
struct Outcome {
  int ExitCode;     // the code it returned
  std::string Out;  // standard output
  std::string Err;  // standard error
};

Outcome RunSubcommand(int (*subcommand)(const std::vector<std::string>&), const std::vector<std::string>& arguments) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = subcommand(arguments);
  std::string out = testing::internal::GetCapturedStdout();
  return {code, out, testing::internal::GetCapturedStderr()};
}

class ToolFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileOps = kPosixFileOps;
    Fault = CallFault{};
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
    Fault = {1, c.error, 0};
    FileOps.Lock = [](int file, int operation) { return FailsNow() ? -1 : kPosixFileOps.Lock(file, operation); };
    const Outcome outcome = RunSubcommand(RunImport, {path_, directory_ + "/list.csv"});
    FileOps = kPosixFileOps;
    EXPECT_EQ(outcome.ExitCode, c.exit_code);
    EXPECT_EQ(Fault.Calls, 1);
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
    void (*install)();
    const char* told;
  } cases[] = {
      {"create fails",
       [] { FileOps.Create = [](const char* path, int flags, mode_t mode) {
              return FailsNow() ? -1 : kPosixFileOps.Create(path, flags, mode); }; },
       "No space left on device"},
      {"write fails",
       [] { FileOps.WriteAt = [](int file, const void* buffer, size_t count, off_t position) -> ssize_t {
              return FailsNow() ? -1 : kPosixFileOps.WriteAt(file, buffer, count, position); }; },
       "No space left on device"},
      {"write stores nothing",
       [] { FileOps.WriteAt = [](int file, const void* buffer, size_t count, off_t position) -> ssize_t {
              return FailsNow() ? 0 : kPosixFileOps.WriteAt(file, buffer, count, position); }; },
       "Input/output error"},
      {"close fails",
       [] { FileOps.Close = [](int file) { const int result = kPosixFileOps.Close(file);
              return FailsNow() ? -1 : result; }; },
       "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path_);
    Fault = {1, ENOSPC, 0};
    c.install();
    const Outcome outcome = RunSubcommand(RunNew, {path_});
    FileOps = kPosixFileOps;
    EXPECT_EQ(outcome.ExitCode, kExitFileError);
    EXPECT_EQ(outcome.Err, "nelvas-table: cannot create " + path_ + ": " + c.told + "\n");
    EXPECT_EQ(outcome.Out, "");
    EXPECT_FALSE(std::filesystem::exists(path_)) << "a table not written whole is removed again";
  }
}

TEST_F(ToolFaultTest, FailedReadInCheckIsReportedAndChangesNothing) {
  const struct {
    int failing_read;   // 1 header, 2 descriptors, 3 the byte after the records, 4 record 1
    int exit_code;
    const char* told;   // part of standard error (exit 3) or standard output (exit 1)
  } cases[] = {
      {1, kExitFileError, "nelvas-table: cannot read %s: Input/output error\n"},
      {2, kExitFileError, "nelvas-table: cannot read %s: Input/output error\n"},
      {3, kExitIncomplete, "  the byte after the last record cannot be read\n"},
      {4, kExitIncomplete, "  record 1 cannot be read\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing_read);
    const std::string bytes = WriteTable();
    Fault = {c.failing_read, EIO, 0};
    FileOps.ReadAt = [](int file, void* buffer, size_t count, off_t position) -> ssize_t {
      return FailsNow() ? -1 : kPosixFileOps.ReadAt(file, buffer, count, position);
    };
    const Outcome outcome = RunSubcommand(RunCheck, {path_});
    FileOps = kPosixFileOps;
    EXPECT_EQ(outcome.ExitCode, c.exit_code);
    char told[512];
    std::snprintf(told, sizeof told, c.told, path_.c_str());
    const std::string& where = c.exit_code == kExitFileError ? outcome.Err : outcome.Out;
    EXPECT_NE(where.find(told), std::string::npos) << where;
    if (c.exit_code == kExitIncomplete) {
      EXPECT_NE(outcome.Out.find(path_ + ": not a word table the trainer can use"), std::string::npos);
    }
    EXPECT_EQ(ReadFileBytes(path_), bytes);
  }
}

TEST_F(ToolFaultTest, CheckOfAMissingFileIsAFileError) {
  const Outcome outcome = RunSubcommand(RunCheck, {directory_ + "/mankas.dbf"});
  EXPECT_EQ(outcome.ExitCode, kExitFileError);
  EXPECT_EQ(outcome.Err, "nelvas-table: cannot read " + directory_ + "/mankas.dbf: No such file or directory\n");
}

}  // namespace
