#include "table/table_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "files/file_replace.h"
#include "table/table_internal.h"
#include "table/table_lock.h"
#include "table/word_table.h"

namespace {

// The most bytes asked of one positioned read: well below what one pread
// gives at most.
constexpr size_t kLongestRead = size_t{1} << 30;

// After opening: only a regular file may be read as a table. A FIFO would
// block the first read, a terminal or device would answer with whatever it
// delivers. `size` is the regular file's size.
int16_t RefuseIrregularFile(int file, uint64_t& size) {
  struct stat status {};
  if (FileOps.Stat(file, &status) != 0) return StatusOfErrno();
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) {
    TableRefusal = "it is not a regular file";
    return kNotATable;
  }
  size = static_cast<uint64_t>(status.st_size);
  return 0;
}

// Opens `path` with `flags` and keeps it only when it is a regular file.
// O_NONBLOCK lets the opening of a FIFO return at once instead of waiting
// for a writer; O_NOCTTY keeps a terminal named as a table from becoming
// the program's controlling terminal.
int OpenRegularFile(const char* path, int flags, uint64_t& size, int16_t& status) {
  OwnedFile file(FileOps.Open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Descriptor < 0) {
    status = StatusOfErrno();
    return -1;
  }
  status = RefuseIrregularFile(file.Descriptor, size);
  return status == 0 ? file.Release() : -1;
}

}  // namespace

OwnedFile& OwnedFile::operator=(OwnedFile&& other) noexcept {
  if (this != &other) {
    Reset();
    Descriptor = other.Release();
  }
  return *this;
}

int OwnedFile::Release() {
  const int descriptor = Descriptor;
  Descriptor = -1;
  return descriptor;
}

int16_t OwnedFile::Reset() {
  if (Descriptor < 0) return kFileNotOpen;
  return CloseTableFile(Release());
}

// The operating system's code as a status. A code that would read as one
// of the storage's own (100 to 103, kNotATable and above; none that file
// services give on this platform) is reported as an input/output error.
int16_t StatusOfErrno() {
  const int code = errno;
  const bool own = (code >= kShortRead && code <= kFileNotOpen) || code >= kNotATable;
  return static_cast<int16_t>(code <= 0 || own ? EIO : code);
}

namespace {

// Opens tried before a name that keeps leading elsewhere is given up: each
// miss means another program replaced the table in the moment between an
// open and a lock.
constexpr int kLockAttempts = 20;

}  // namespace

int16_t CheckNameLeadsToFile(const char* path, int file) {
  int error = 0;
  if (NameLeadsToFile(path, file, error)) return 0;
  if (error == 0) return kTableRemoved;
  errno = error;
  return StatusOfErrno();
}

int OpenTableFile(const char* path, uint64_t& size, int16_t& status) {
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    // Never created: a mistyped name must not leave an empty table behind.
    OwnedFile file(OpenRegularFile(path, O_RDWR, size, status));
    if (file.Descriptor < 0) return -1;
    status = LockTableFile(file.Descriptor);
    if (status != 0) return -1;
    status = CheckNameLeadsToFile(path, file.Descriptor);
    if (status == kTableRemoved) continue;  // replaced before the lock: open what the name leads to now
    if (status != 0) return -1;
    // The size as the lock found it: the program that held it may have written.
    struct stat locked {};
    if (FileOps.Stat(file.Descriptor, &locked) != 0) {
      status = StatusOfErrno();
      return -1;
    }
    size = static_cast<uint64_t>(locked.st_size);
    return file.Release();
  }
  status = kTableRemoved;
  return -1;
}

int OpenTableForReading(const char* path, uint64_t& size, int16_t& status) {
  return OpenRegularFile(path, O_RDONLY, size, status);
}

int16_t ReadBytesAt(int file, uint8_t* buffer, size_t count, off_t position) {
  size_t got = 0;
  const int16_t status = ReadSomeBytesAt(file, buffer, count, position, got);
  if (status != 0 || got == count) return status;
  return kShortRead;
}

int16_t ReadTableBytes(WordTable& table, uint8_t* buffer, size_t count, off_t position) {
  const int16_t status = ReadBytesAt(table.TableFile, buffer, count, position);
  return status == kShortRead ? ShortTableReadStatus(table) : status;
}

int16_t ShortTableReadStatus(WordTable& table) {
  // A file that came up short may have been shortened since it was opened.
  const int16_t fault = CheckTableFile(table.Watch);
  NoteWriteResult(fault);
  return fault != 0 ? fault : kShortRead;
}

int16_t WriteTableBytes(WordTable& table, const uint8_t* buffer, size_t count, off_t position, size_t* written) {
  return WriteWatchedBytes(table.TableFile, table.Watch, buffer, count, position, written);
}

int16_t WriteWatchedBytes(int file, TableWatch& watch, const uint8_t* buffer, size_t count, off_t position,
                          size_t* written) {
  size_t stored = 0;
  if (written != nullptr) *written = 0;
  if (file < 0) return kFileNotOpen;
  if (count == 0) return 0;
  if (const int16_t fault = CheckTableFile(watch)) return fault;
  const int16_t status = WriteSomeBytesAt(file, buffer, count, position, stored);
  if (written != nullptr) *written = stored;
  NoteTableFileExtent(watch, position + static_cast<off_t>(stored));
  return status;
}

int16_t ReadSomeBytesAt(int file, uint8_t* buffer, size_t count, off_t position, size_t& got) {
  got = 0;
  if (file < 0) return kFileNotOpen;
  // One pread gives at most 2,147,479,552 bytes on Linux, whatever it is
  // asked for: a longer read (a table of 65,535 records of 65,535 bytes
  // holds 4 GiB) goes in pieces of kLongestRead. A piece that comes up
  // short ends the read, as the file's end does.
  while (got < count) {
    const size_t asked = std::min(count - got, kLongestRead);
    const ssize_t done = FileOps.ReadAt(file, buffer + got, asked, position + static_cast<off_t>(got));
    if (done < 0) return StatusOfErrno();
    got += static_cast<size_t>(done);
    if (static_cast<size_t>(done) < asked) break;
  }
  return 0;
}

int16_t WriteBytesAt(int file, const uint8_t* buffer, size_t count, off_t position) {
  size_t written = 0;
  return WriteSomeBytesAt(file, buffer, count, position, written);
}

int16_t WriteSomeBytesAt(int file, const uint8_t* buffer, size_t count, off_t position, size_t& written) {
  written = 0;
  if (file < 0) return kFileNotOpen;
  if (count == 0) return 0;
  const ssize_t done = FileOps.WriteAt(file, buffer, count, position);
  if (done < 0) return StatusOfErrno();
  written = static_cast<size_t>(done);
  return written < count ? kShortWrite : 0;
}

int16_t CloseTableFile(int file) {
  if (file < 0) return kFileNotOpen;
  return FileOps.Close(file) < 0 ? StatusOfErrno() : 0;
}
