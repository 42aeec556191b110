#include "table/table_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "seam/file_ops.h"
#include "table/word_table.h"

int16_t LockTableFile(int file) {
  const int result = FileOps.Lock(file, LOCK_EX | LOCK_NB);
  if (result < 0 && errno == EWOULDBLOCK) return kTableInUse;
  // Any other failure (ENOLCK on a network file system, EINVAL where the
  // file system has no locks): the lock protects, it is no condition of use.
  return 0;
}

bool TableFileIsLocked(const char* path) {
  const int file = FileOps.Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return false;
  const bool locked = FileOps.Lock(file, LOCK_EX | LOCK_NB) < 0 && errno == EWOULDBLOCK;
  FileOps.Close(file);  // drops the lock if it was taken
  return locked;
}

TableWatch WatchTableFile(int file, off_t size) { return TableWatch{file, size, 0}; }

int16_t LookAtTableFile(const TableWatch& watch) {
  if (watch.File < 0) return 0;
  if (watch.Fault != 0) return watch.Fault;
  struct stat status;
  // A file whose state cannot be seen is taken as it was.
  if (FileOps.Stat(watch.File, &status) != 0) return 0;
  if (status.st_nlink == 0) return kTableRemoved;
  return status.st_size < watch.Extent ? kTableShortened : 0;
}

int16_t CheckTableFile(TableWatch& watch) {
  watch.Fault = LookAtTableFile(watch);
  return watch.Fault;
}

int16_t CheckTableFileBeforeAppend(const TableWatch& watch, off_t own_end) {
  if (watch.File < 0) return 0;
  struct stat status;
  if (FileOps.Stat(watch.File, &status) != 0) return 0;
  return status.st_size > std::max(watch.Extent, own_end) ? kTableGrown : 0;
}

void NoteTableFileExtent(TableWatch& watch, off_t end) {
  if (watch.File >= 0) watch.Extent = std::max(watch.Extent, end);
}
