#include "tests/support/seam_rig.h"

#include <fcntl.h>

#include <algorithm>
#include <ctime>

#include "seam/system_calls.h"

FaultPlan Faults;

namespace {

// StoppedClock takes no argument, so the time it gives is kept here.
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

// Fail returns true so that it can close this condition; errno is touched only when the call is
// due to fail.
bool FailsNow(FileCall kind) { return CountedCallFails(kind) && Fail(kind); }

// The same for a read, write or close, which its own kind counts too.
bool FailsNow(FileCall kind, SharedValue<int>& count_of_kind, int failing_of_kind) {
  const bool by_kind = ++count_of_kind == failing_of_kind;
  const bool counted = CountedCallFails(kind);
  return (by_kind || counted) && Fail(kind);
}

// The raw calls beneath the file services' retry (seam/system_calls.h): a
// call made to fail with EINTR is asked again by the service above, as
// it would be after a signal, and counted again here.
const SystemCalls& Raw = kPosixSystemCalls;

int Open(const char* path, int flags, mode_t mode) {
  // One raw call serves both: a creation is an opening with O_CREAT.
  const FileCall kind = (flags & O_CREAT) != 0 ? FileCall::kCreate : FileCall::kOpen;
  return FailsNow(kind) ? -1 : Raw.Open(path, flags, mode);
}
ssize_t ReadAt(int file, void* buffer, size_t count, off_t position) {
  Faults.last_read_count = count;
  Faults.last_read_position = position;
  if (!FailsNow(FileCall::kReadAt, Faults.reads, Faults.fail_read)) return Raw.ReadAt(file, buffer, count, position);
  if (Faults.nothing_moved) return 0;
  return Faults.short_transfer ? Raw.ReadAt(file, buffer, count / 2, position) : -1;
}
ssize_t WriteAt(int file, const void* buffer, size_t count, off_t position) {
  Faults.last_write_count = count;
  Faults.last_write_position = position;
  if (!FailsNow(FileCall::kWriteAt, Faults.writes, Faults.fail_write)) {
    return Raw.WriteAt(file, buffer, count, position);
  }
  if (Faults.nothing_moved) return 0;
  if (Faults.writes_lost) return static_cast<ssize_t>(count);
  const size_t moved = Faults.short_write_bytes != 0 ? std::min(count, Faults.short_write_bytes) : count / 2;
  return Faults.short_transfer ? Raw.WriteAt(file, buffer, moved, position) : -1;
}
int Close(int file) {
  const int closed = Raw.Close(file);  // closed all the same, as close(2) does
  return FailsNow(FileCall::kClose, Faults.closes, Faults.fail_close) ? -1 : closed;
}
int Stat(int file, struct stat* status) { return FailsNow(FileCall::kStat) ? -1 : Raw.Stat(file, status); }
int StatPath(const char* path, struct stat* status) {
  return FailsNow(FileCall::kStatPath) ? -1 : Raw.StatPath(path, status);
}
int Lock(int file, int operation) { return FailsNow(FileCall::kLock) ? -1 : Raw.Lock(file, operation); }
int Sync(int file) { return FailsNow(FileCall::kSync) ? -1 : Raw.Sync(file); }
int Rename(const char* from, const char* to) { return FailsNow(FileCall::kRename) ? -1 : Raw.Rename(from, to); }
int Exchange(const char* from, const char* to) {
  return FailsNow(FileCall::kExchange) ? -1 : Raw.Exchange(from, to);
}
int Unlink(const char* path) { return FailsNow(FileCall::kUnlink) ? -1 : Raw.Unlink(path); }
ssize_t Append(int file, const void* buffer, size_t count) {
  if (!FailsNow(FileCall::kAppend)) return Raw.Write(file, buffer, count);
  if (Faults.nothing_moved) return 0;
  return Faults.short_transfer ? Raw.Write(file, buffer, count / 2) : -1;
}
int ChangeOwner(int file, uid_t owner, gid_t group) {
  return FailsNow(FileCall::kChangeOwner) ? -1 : Raw.ChangeOwner(file, owner, group);
}
int ChangeMode(int file, mode_t mode) { return FailsNow(FileCall::kChangeMode) ? -1 : Raw.ChangeMode(file, mode); }
char* ResolvePath(const char* path, char* resolved) {
  return FailsNow(FileCall::kResolvePath) ? nullptr : Raw.ResolvePath(path, resolved);
}
ssize_t Read(int file, void* buffer, size_t count) {
  if (!FailsNow(FileCall::kRead)) return Raw.Read(file, buffer, count);
  if (Faults.nothing_moved) return 0;
  return Faults.short_transfer ? Raw.Read(file, buffer, count / 2) : -1;
}

// The plain file services with the clock they run on now.
void PlainServicesKeepingTheClock() {
  const auto clock = FileOps.Now;  // a stopped clock stays stopped
  FileOps = kPosixFileOps;
  FileOps.Now = clock;
}

}  // namespace

void InstallFaults(const FaultPlan& plan) {
  Faults = plan;
  PlainServicesKeepingTheClock();
  Syscalls = {Open,   ReadAt, WriteAt,    Stat, StatPath, Lock,  Sync,        Rename,
              Unlink, Append, ChangeOwner, ChangeMode, Read, Exchange, Close, ResolvePath,
              kPosixSystemCalls.MakeDirectory, kPosixSystemCalls.StartWriteback};
}

void RemoveFaults() {
  PlainServicesKeepingTheClock();
  Syscalls = kPosixSystemCalls;
}

void ResetSeam() {
  FileOps = kPosixFileOps;
  Syscalls = kPosixSystemCalls;
}

int64_t NoonOf(const CalendarDate& date) {
  std::tm local{};
  // std::tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
  local.tm_year = date.Year - 1900;
  local.tm_mon = date.Month - 1;
  local.tm_mday = date.Day;
  local.tm_hour = 12;
  // A negative value lets mktime find out whether summer time holds on that day; a fixed 0 could
  // put the result an hour off noon.
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

void StopClockAt(const CalendarDate& date) {
  StoppedAt = NoonOf(date);
  // Only the clock entry changes, so installed faults stay in force.
  FileOps.Now = StoppedClock;
}
