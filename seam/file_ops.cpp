/*
 * Reaches the operating system through two replaceable tables of function pointers. A file call
 * enters through FileOps, whose wrapper runs the matching entry of Syscalls and repeats it while a
 * signal interrupts it; close and realpath are passed on once, and the clock is read directly. The
 * wrappers look Syscalls up at each call, so a pointer replaced there works beneath the retry,
 * while one replaced in FileOps takes the wrapper's place. WriteWholeAt builds on FileOps and adds
 * the handling of short writes.
 */
#include "seam/file_ops.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "seam/system_calls.h"

namespace {

// A signal that lands during a call is no failure of the file; ask again.
template <typename Call>
auto Retrying(Call call) {
  // errno counts only after a negative result, since a successful call may leave an old EINTR in
  // it.
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

// open uses the mode only when it creates a file, so flags with O_CREAT belong to CreateRetrying;
// the 0 here would leave a new file without permission bits.
int OpenRetrying(const char* path, int flags) {
  return Retrying([&] { return Syscalls.Open(path, flags, 0); });
}
int CreateRetrying(const char* path, int flags, mode_t mode) {
  return Retrying([&] { return Syscalls.Open(path, flags, mode); });
}
ssize_t ReadRetrying(int file, void* buffer, size_t count, off_t position) {
  return Retrying([&] { return Syscalls.ReadAt(file, buffer, count, position); });
}
ssize_t WriteRetrying(int file, const void* buffer, size_t count, off_t position) {
  return Retrying([&] { return Syscalls.WriteAt(file, buffer, count, position); });
}
int StatRetrying(int file, struct stat* status) {
  return Retrying([&] { return Syscalls.Stat(file, status); });
}
int StatPathRetrying(const char* path, struct stat* status) {
  return Retrying([&] { return Syscalls.StatPath(path, status); });
}
// Without LOCK_NB a signal sends this back to waiting; with it, a lock held elsewhere fails with
// EWOULDBLOCK and returns at once.
int LockRetrying(int file, int operation) {
  return Retrying([&] { return Syscalls.Lock(file, operation); });
}
int SyncRetrying(int file) {
  return Retrying([&] { return Syscalls.Sync(file); });
}
int RenameRetrying(const char* from, const char* to) {
  return Retrying([&] { return Syscalls.Rename(from, to); });
}
int UnlinkRetrying(const char* path) {
  return Retrying([&] { return Syscalls.Unlink(path); });
}
// A short count is returned as it is. EINTR means that nothing was written, so the repeat appends
// no bytes twice.
ssize_t AppendRetrying(int file, const void* buffer, size_t count) {
  return Retrying([&] { return Syscalls.Write(file, buffer, count); });
}
int ChangeOwnerRetrying(int file, uid_t owner, gid_t group) {
  return Retrying([&] { return Syscalls.ChangeOwner(file, owner, group); });
}
int ChangeModeRetrying(int file, mode_t mode) {
  return Retrying([&] { return Syscalls.ChangeMode(file, mode); });
}
ssize_t StreamReadRetrying(int file, void* buffer, size_t count) {
  return Retrying([&] { return Syscalls.Read(file, buffer, count); });
}
int ExchangeRetrying(const char* from, const char* to) {
  return Retrying([&] { return Syscalls.Exchange(from, to); });
}
int MakeDirectoryRetrying(const char* path, mode_t mode) {
  return Retrying([&] { return Syscalls.MakeDirectory(path, mode); });
}
int StartWritebackRetrying(int file) {
  return Retrying([&] { return Syscalls.StartWriteback(file); });
}
// Never asked again: on Linux the descriptor is gone even when close
// reports EINTR, and a second close could close a file opened meanwhile.
int CloseOnce(int file) { return Syscalls.Close(file); }
// Retrying tests for a negative number, but realpath fails with a null pointer, so EINTR reaches
// the caller here.
char* ResolvePathOnce(const char* path, char* resolved) { return Syscalls.ResolvePath(path, resolved); }

// The raw calls, each made once.
int SystemOpen(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }

// Linux alone swaps two names in one step; elsewhere the caller falls back
// to a rename.
int SystemExchange(const char* from, const char* to) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
#else
  (void)from;
  (void)to;
  errno = ENOSYS;
  return -1;
#endif
}

// Only Linux starts a writeback without waiting for it; elsewhere the
// Sync that follows does all of the writing.
int SystemStartWriteback(int file) {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
  // Offset 0 with length 0 covers the whole file, through to its end.
  return sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
  return 0;
#endif
}

int64_t SystemNow() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

// Filled by position, so the order must follow the members of SystemCalls; fsync and close, for
// one, have the same signature, and the compiler would accept them exchanged.
const SystemCalls kPosixSystemCalls = {SystemOpen, pread, pwrite, fstat, stat,     flock, fsync, rename, unlink,
                                       write,      fchown, fchmod, read, SystemExchange, close, realpath, mkdir,
                                       SystemStartWriteback};
SystemCalls Syscalls = kPosixSystemCalls;

const FileServices kPosixFileOps = {OpenRetrying,        CreateRetrying,     ReadRetrying,     WriteRetrying,
                                    CloseOnce,           StatRetrying,       StatPathRetrying, LockRetrying,
                                    SyncRetrying,        RenameRetrying,     UnlinkRetrying,   AppendRetrying,
                                    ChangeOwnerRetrying, ChangeModeRetrying, ResolvePathOnce,  SystemNow,
                                    StreamReadRetrying,  ExchangeRetrying,   MakeDirectoryRetrying,
                                    StartWritebackRetrying};
// A copy, so replacing a pointer here leaves kPosixFileOps intact for putting back.
FileServices FileOps = kPosixFileOps;

// Each pass continues where the last write stopped: with 10 bytes for position 100 and 4 stored,
// the next call writes 6 bytes at 104. A count of 0 succeeds without a call; after a failure, the
// bytes already stored stay in the file.
int WriteWholeAt(int file, const void* buffer, size_t count, off_t position) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t put = FileOps.WriteAt(file, bytes + done, count - done, position + static_cast<off_t>(done));
    // A failure that left errno at 0 must not return 0, which means success.
    if (put < 0) return errno != 0 ? errno : EIO;
    // Without this, a write that stores nothing would repeat forever.
    if (put == 0) return EIO;
    done += static_cast<size_t>(put);
  }
  return 0;
}
