#include "tests/support/seam_rig.h"

#include <ctime>

FaultPlan Faults;

namespace {

int64_t StoppedAt = 0;

int64_t StoppedClock() { return StoppedAt; }

// The errno that a failing call of `kind` gives under natural_errors.
int NaturalError(FileCall kind) {
  switch (kind) {
    case FileCall::kOpen:
    case FileCall::kCreate: return EACCES;
    case FileCall::kWriteAt:
    case FileCall::kAppend: return ENOSPC;
    case FileCall::kLock: return EWOULDBLOCK;
    case FileCall::kRename:
    case FileCall::kExchange: return EXDEV;
    case FileCall::kChangeOwner:
    case FileCall::kChangeMode: return EPERM;
    default: return EIO;
  }
}

// Counts a call of `kind` among those that fail_call numbers; true when it
// is the one that fails.
bool CountedCallFails(FileCall kind) {
  if (Faults.fail_kind != FileCall::kEvery && Faults.fail_kind != kind) return false;
  const int call = ++Faults.calls;
  return Faults.fail_call > 0 && (call == Faults.fail_call || (Faults.stays_failed && call > Faults.fail_call));
}

// The call of `kind` just made fails: errno is set.
bool Fail(FileCall kind) {
  errno = Faults.natural_errors ? NaturalError(kind) : Faults.error;
  return true;
}

bool FailsNow(FileCall kind) { return CountedCallFails(kind) && Fail(kind); }

// The same for a read, write or close, which its own kind counts too.
bool FailsNow(FileCall kind, SharedValue<int>& count_of_kind, int failing_of_kind) {
  const bool by_kind = ++count_of_kind == failing_of_kind;
  const bool counted = CountedCallFails(kind);
  return (by_kind || counted) && Fail(kind);
}

int Open(const char* path, int flags) { return FailsNow(FileCall::kOpen) ? -1 : kPosixFileOps.Open(path, flags); }
int Create(const char* path, int flags, mode_t mode) {
  return FailsNow(FileCall::kCreate) ? -1 : kPosixFileOps.Create(path, flags, mode);
}
ssize_t ReadAt(int file, void* buffer, size_t count, off_t position) {
  Faults.last_read_count = count;
  Faults.last_read_position = position;
  if (!FailsNow(FileCall::kReadAt, Faults.reads, Faults.fail_read)) {
    return kPosixFileOps.ReadAt(file, buffer, count, position);
  }
  if (Faults.nothing_moved) return 0;
  return Faults.short_transfer ? kPosixFileOps.ReadAt(file, buffer, count / 2, position) : -1;
}
ssize_t WriteAt(int file, const void* buffer, size_t count, off_t position) {
  Faults.last_write_count = count;
  Faults.last_write_position = position;
  if (!FailsNow(FileCall::kWriteAt, Faults.writes, Faults.fail_write)) {
    return kPosixFileOps.WriteAt(file, buffer, count, position);
  }
  if (Faults.nothing_moved) return 0;
  if (Faults.writes_lost) return static_cast<ssize_t>(count);
  return Faults.short_transfer ? kPosixFileOps.WriteAt(file, buffer, count / 2, position) : -1;
}
int Close(int file) {
  const int closed = kPosixFileOps.Close(file);  // closed all the same, as close(2) does
  return FailsNow(FileCall::kClose, Faults.closes, Faults.fail_close) ? -1 : closed;
}
int Stat(int file, struct stat* status) { return FailsNow(FileCall::kStat) ? -1 : kPosixFileOps.Stat(file, status); }
int StatPath(const char* path, struct stat* status) {
  return FailsNow(FileCall::kStatPath) ? -1 : kPosixFileOps.StatPath(path, status);
}
int Lock(int file, int operation) { return FailsNow(FileCall::kLock) ? -1 : kPosixFileOps.Lock(file, operation); }
int Sync(int file) { return FailsNow(FileCall::kSync) ? -1 : kPosixFileOps.Sync(file); }
int Rename(const char* from, const char* to) {
  return FailsNow(FileCall::kRename) ? -1 : kPosixFileOps.Rename(from, to);
}
int Exchange(const char* from, const char* to) {
  return FailsNow(FileCall::kExchange) ? -1 : kPosixFileOps.Exchange(from, to);
}
int Unlink(const char* path) { return FailsNow(FileCall::kUnlink) ? -1 : kPosixFileOps.Unlink(path); }
ssize_t Append(int file, const void* buffer, size_t count) {
  if (!FailsNow(FileCall::kAppend)) return kPosixFileOps.Append(file, buffer, count);
  if (Faults.nothing_moved) return 0;
  return Faults.short_transfer ? kPosixFileOps.Append(file, buffer, count / 2) : -1;
}
int ChangeOwner(int file, uid_t owner, gid_t group) {
  return FailsNow(FileCall::kChangeOwner) ? -1 : kPosixFileOps.ChangeOwner(file, owner, group);
}
int ChangeMode(int file, mode_t mode) {
  return FailsNow(FileCall::kChangeMode) ? -1 : kPosixFileOps.ChangeMode(file, mode);
}
char* ResolvePath(const char* path, char* resolved) {
  return FailsNow(FileCall::kResolvePath) ? nullptr : kPosixFileOps.ResolvePath(path, resolved);
}
ssize_t Read(int file, void* buffer, size_t count) {
  if (!FailsNow(FileCall::kRead)) return kPosixFileOps.Read(file, buffer, count);
  if (Faults.nothing_moved) return 0;
  return Faults.short_transfer ? kPosixFileOps.Read(file, buffer, count / 2) : -1;
}

}  // namespace

void InstallFaults(const FaultPlan& plan) {
  Faults = plan;
  const auto clock = FileOps.Now;  // a stopped clock stays stopped
  FileOps = {Open, Create, ReadAt, WriteAt, Close, Stat, StatPath, Lock, Sync, Rename,
             Unlink, Append, ChangeOwner, ChangeMode, ResolvePath, clock, Read, Exchange,
             kPosixFileOps.MakeDirectory};
}

void RemoveFaults() {
  const auto clock = FileOps.Now;
  FileOps = kPosixFileOps;
  FileOps.Now = clock;
}

int64_t NoonOf(const CalendarDate& date) {
  std::tm local{};
  local.tm_year = date.Year - 1900;
  local.tm_mon = date.Month - 1;
  local.tm_mday = date.Day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

void StopClockAt(const CalendarDate& date) {
  StoppedAt = NoonOf(date);
  FileOps.Now = StoppedClock;
}
