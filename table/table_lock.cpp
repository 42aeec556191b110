#include "table/table_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "seam/file_ops.h"
#include "table/word_table.h"

namespace {

// The one table file that is open for a change (the system changes one
// table at a time); each thread watches the one it opened, as it has its
// own TableStatus.
struct WatchedFile {
  int File;       // its descriptor, -1 when none is watched
  off_t Extent;   // the least length it must have: its size at opening, or the end of a later write
  int16_t Fault;  // kTableRemoved or kTableShortened once seen; it stays
};

constinit thread_local WatchedFile Watched{-1, 0, 0};

}  // namespace

int16_t LockTableFile(int file) {
  const int result = FileOps.Lock(file, LOCK_EX | LOCK_NB);
  if (result < 0 && errno == EWOULDBLOCK) return kTableInUse;
  // Any other failure (ENOLCK on a network file system, EINVAL where the
  // file system has no locks): the lock protects, it is no condition of use.
  struct stat status;
  const off_t size = FileOps.Stat(file, &status) == 0 ? status.st_size : 0;
  Watched = {file, size, 0};
  return 0;
}

bool TableFileIsLocked(const char* path) {
  const int file = FileOps.Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return false;
  const bool locked = FileOps.Lock(file, LOCK_EX | LOCK_NB) < 0 && errno == EWOULDBLOCK;
  FileOps.Close(file);  // drops the lock if it was taken
  return locked;
}

void ReleaseTableFile(int file) {
  if (file == Watched.File) Watched = {-1, 0, 0};
}

int16_t CheckTableFile(int file) {
  if (file != Watched.File || file < 0) return 0;
  if (Watched.Fault != 0) return Watched.Fault;
  struct stat status;
  // A file whose state cannot be seen is taken as it was.
  if (FileOps.Stat(file, &status) != 0) return 0;
  if (status.st_nlink == 0) {
    Watched.Fault = kTableRemoved;
  } else if (status.st_size < Watched.Extent) {
    Watched.Fault = kTableShortened;
  }
  return Watched.Fault;
}

int16_t CheckTableFileBeforeAppend(int file, off_t own_end) {
  if (file != Watched.File || file < 0) return 0;
  struct stat status;
  if (FileOps.Stat(file, &status) != 0) return 0;
  return status.st_size > std::max(Watched.Extent, own_end) ? kTableGrown : 0;
}

void NoteTableFileExtent(int file, off_t end) {
  if (file == Watched.File && file >= 0) Watched.Extent = std::max(Watched.Extent, end);
}
