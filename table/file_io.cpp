#include "table/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "table/word_table.h"

namespace {

// A signal that lands during a call is no failure of the file; ask again.
int OpenRetrying(const char* path, int flags) {
  int file;
  do {
    file = open(path, flags);
  } while (file < 0 && errno == EINTR);
  return file;
}

ssize_t ReadRetrying(int file, void* buffer, size_t count, off_t position) {
  ssize_t done;
  do {
    done = pread(file, buffer, count, position);
  } while (done < 0 && errno == EINTR);
  return done;
}

ssize_t WriteRetrying(int file, const void* buffer, size_t count, off_t position) {
  ssize_t done;
  do {
    done = pwrite(file, buffer, count, position);
  } while (done < 0 && errno == EINTR);
  return done;
}

// The operating system's code as a status. A code that would read as one
// of the storage's own (100 to 103, kNotATable and above; none that file
// services give on this platform) is reported as an input/output error.
int16_t StatusOfErrno() {
  const int code = errno;
  const bool own = (code >= kShortRead && code <= kFileNotOpen) || code >= kNotATable;
  return static_cast<int16_t>(code <= 0 || own ? EIO : code);
}

}  // namespace

const TableFileOps kPosixFileOps = {OpenRetrying, ReadRetrying, WriteRetrying, close};
TableFileOps FileOps = kPosixFileOps;

int OpenTableFile(const char* path, int16_t& status) {
  // Never created: a mistyped name must not leave an empty table behind.
  const int file = FileOps.Open(path, O_RDWR | O_CLOEXEC);
  status = file < 0 ? StatusOfErrno() : 0;
  return file;
}

int16_t ReadBytesAt(int file, uint8_t* buffer, size_t count, off_t position) {
  if (file < 0) return kFileNotOpen;
  if (count == 0) return 0;
  const ssize_t done = FileOps.ReadAt(file, buffer, count, position);
  if (done < 0) return StatusOfErrno();
  return static_cast<size_t>(done) < count ? kShortRead : 0;
}

int16_t WriteBytesAt(int file, const uint8_t* buffer, size_t count, off_t position) {
  if (file < 0) return kFileNotOpen;
  if (count == 0) return 0;
  const ssize_t done = FileOps.WriteAt(file, buffer, count, position);
  if (done < 0) return StatusOfErrno();
  return static_cast<size_t>(done) < count ? kShortWrite : 0;
}

int16_t CloseTableFile(int file) {
  if (file < 0) return kFileNotOpen;
  return FileOps.Close(file) < 0 ? StatusOfErrno() : 0;
}
