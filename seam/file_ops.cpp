#include "seam/file_ops.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// A signal that lands during a call is no failure of the file; ask again.
template <typename Call>
auto Retrying(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

int OpenRetrying(const char* path, int flags) {
  return Retrying([&] { return open(path, flags); });
}
int CreateRetrying(const char* path, int flags, mode_t mode) {
  return Retrying([&] { return open(path, flags, mode); });
}
ssize_t ReadRetrying(int file, void* buffer, size_t count, off_t position) {
  return Retrying([&] { return pread(file, buffer, count, position); });
}
ssize_t WriteRetrying(int file, const void* buffer, size_t count, off_t position) {
  return Retrying([&] { return pwrite(file, buffer, count, position); });
}
int StatRetrying(int file, struct stat* status) {
  return Retrying([&] { return fstat(file, status); });
}
int StatPathRetrying(const char* path, struct stat* status) {
  return Retrying([&] { return stat(path, status); });
}
int LockRetrying(int file, int operation) {
  return Retrying([&] { return flock(file, operation); });
}
int SyncRetrying(int file) {
  return Retrying([&] { return fsync(file); });
}
int RenameRetrying(const char* from, const char* to) {
  return Retrying([&] { return rename(from, to); });
}
int UnlinkRetrying(const char* path) {
  return Retrying([&] { return unlink(path); });
}
ssize_t AppendRetrying(int file, const void* buffer, size_t count) {
  return Retrying([&] { return write(file, buffer, count); });
}
int ChangeOwnerRetrying(int file, uid_t owner, gid_t group) {
  return Retrying([&] { return fchown(file, owner, group); });
}
int ChangeModeRetrying(int file, mode_t mode) {
  return Retrying([&] { return fchmod(file, mode); });
}

ssize_t StreamReadRetrying(int file, void* buffer, size_t count) {
  return Retrying([&] { return read(file, buffer, count); });
}

int64_t SystemNow() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

const TableFileOps kPosixFileOps = {OpenRetrying,        CreateRetrying,     ReadRetrying,     WriteRetrying,
                                    close,               StatRetrying,       StatPathRetrying, LockRetrying,
                                    SyncRetrying,        RenameRetrying,     UnlinkRetrying,   AppendRetrying,
                                    ChangeOwnerRetrying, ChangeModeRetrying, realpath,         SystemNow,
                                    StreamReadRetrying};
TableFileOps FileOps = kPosixFileOps;

int WriteWholeAt(int file, const void* buffer, size_t count, off_t position) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t put = FileOps.WriteAt(file, bytes + done, count - done, position + static_cast<off_t>(done));
    if (put < 0) return errno != 0 ? errno : EIO;
    if (put == 0) return EIO;
    done += static_cast<size_t>(put);
  }
  return 0;
}
