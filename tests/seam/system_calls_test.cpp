// The file services ask a raw call again when a signal interrupted it
// (EINTR), and only then: the retry lives above the raw table, so a test
// that makes a raw call report EINTR sees the service succeed.
#include "seam/system_calls.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "seam/file_ops.h"
#include "tests/support/table_files.h"

namespace {

// Interruptions the next raw call of the kind under test still reports,
// and how often it was made.
int interruptions_left = 0;
int raw_calls = 0;

// Whether this raw call is to report EINTR instead of being made.
bool Interrupted() {
  ++raw_calls;
  if (interruptions_left == 0) return false;
  --interruptions_left;
  errno = EINTR;
  return true;
}

struct RetryCase {
  const char* Name;                                   // the service
  std::function<void()> Interrupt;                    // makes its raw call report EINTR while asked to
  std::function<bool(const std::string&, int)> Use;   // uses the service on a file; true on success
};

const RetryCase kRetryCases[] = {
    {"open", [] { Syscalls.Open = [](const char* p, int f, mode_t m) { return Interrupted() ? -1 : open(p, f, m); }; },
     [](const std::string& path, int) {
       const int file = FileOps.Open(path.c_str(), O_RDONLY);
       return file >= 0 && close(file) == 0;
     }},
    {"pread", [] { Syscalls.ReadAt = [](int f, void* b, size_t c, off_t o) -> ssize_t { return Interrupted() ? -1 : pread(f, b, c, o); }; },
     [](const std::string&, int file) {
       char byte = 0;
       return FileOps.ReadAt(file, &byte, 1, 0) == 1 && byte == 'x';
     }},
    {"pwrite", [] { Syscalls.WriteAt = [](int f, const void* b, size_t c, off_t o) -> ssize_t { return Interrupted() ? -1 : pwrite(f, b, c, o); }; },
     [](const std::string&, int file) { return FileOps.WriteAt(file, "y", 1, 0) == 1; }},
    {"fstat", [] { Syscalls.Stat = [](int f, struct stat* s) { return Interrupted() ? -1 : fstat(f, s); }; },
     [](const std::string&, int file) {
       struct stat status {};
       return FileOps.Stat(file, &status) == 0 && status.st_size == 1;
     }},
    {"stat", [] { Syscalls.StatPath = [](const char* p, struct stat* s) { return Interrupted() ? -1 : stat(p, s); }; },
     [](const std::string& path, int) {
       struct stat status {};
       return FileOps.StatPath(path.c_str(), &status) == 0;
     }},
    {"flock", [] { Syscalls.Lock = [](int f, int o) { return Interrupted() ? -1 : flock(f, o); }; },
     [](const std::string&, int file) { return FileOps.Lock(file, LOCK_EX) == 0; }},
    {"fsync", [] { Syscalls.Sync = [](int f) { return Interrupted() ? -1 : fsync(f); }; },
     [](const std::string&, int file) { return FileOps.Sync(file) == 0; }},
    {"rename", [] { Syscalls.Rename = [](const char* a, const char* b) { return Interrupted() ? -1 : rename(a, b); }; },
     [](const std::string& path, int) { return FileOps.Rename(path.c_str(), (path + "2").c_str()) == 0; }},
    {"unlink", [] { Syscalls.Unlink = [](const char* p) { return Interrupted() ? -1 : unlink(p); }; },
     [](const std::string& path, int) { return FileOps.Unlink(path.c_str()) == 0; }},
    {"write", [] { Syscalls.Write = [](int f, const void* b, size_t c) -> ssize_t { return Interrupted() ? -1 : write(f, b, c); }; },
     [](const std::string&, int file) { return FileOps.Append(file, "z", 1) == 1; }},
    {"fchmod", [] { Syscalls.ChangeMode = [](int f, mode_t m) { return Interrupted() ? -1 : fchmod(f, m); }; },
     [](const std::string&, int file) { return FileOps.ChangeMode(file, 0600) == 0; }},
    {"read", [] { Syscalls.Read = [](int f, void* b, size_t c) -> ssize_t { return Interrupted() ? -1 : read(f, b, c); }; },
     [](const std::string&, int file) {
       char byte = 0;
       return FileOps.Read(file, &byte, 1) == 1;
     }},
};

}  // namespace

TEST(SystemCallsTest, AnInterruptedCallIsAskedAgainUntilItIsMade) {
  for (const RetryCase& c : kRetryCases) {
    SCOPED_TRACE(c.Name);
    const std::string path = ScratchDirectory() + "/file";
    WriteFileBytes(path, "x");
    const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(file, 0);
    c.Interrupt();
    interruptions_left = 2;
    raw_calls = 0;
    EXPECT_TRUE(c.Use(path, file));
    Syscalls = kPosixSystemCalls;
    EXPECT_EQ(raw_calls, 3) << "twice interrupted, then made";
    close(file);
  }
}

TEST(SystemCallsTest, AnotherFailureIsNotAskedAgain) {
  Syscalls.Sync = [](int) {
    ++raw_calls;
    errno = EIO;
    return -1;
  };
  raw_calls = 0;
  EXPECT_EQ(FileOps.Sync(0), -1);
  EXPECT_EQ(errno, EIO);
  Syscalls = kPosixSystemCalls;
  EXPECT_EQ(raw_calls, 1);
}
