#include "journal/journal_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "seam/file_ops.h"

namespace {

// O_NOFOLLOW: a symbolic link fails the opening (ELOOP). O_NONBLOCK: a
// FIFO opens at once instead of waiting for a writer, and is refused below.
constexpr int kJournalFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

std::string WhyOpeningFailed(int error) {
  if (error == ELOOP) return "it is a symbolic link, which is never followed";
  if (error == EISDIR) return "it is a directory";
  return std::strerror(error);
}

// Why the open file is no journal; empty when it is one.
std::string WhyNoJournal(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return "it is a directory";
  if (!S_ISREG(status.st_mode)) return "it is no regular file (a FIFO, a device or a socket)";
  if (status.st_nlink != 1) return "it has another name too (a hard link), perhaps that of a table";
  if (uint64_t(status.st_size) > kLongestJournal) return "it is larger than 64 MiB, more than any trainer writes";
  return "";
}

// The opened `file` when it is a journal; else closed, with the reason.
int KeepIfJournal(int file, std::string& why_not) {
  if (file < 0) {
    why_not = WhyOpeningFailed(errno);
    return -1;
  }
  struct stat status {};
  if (FileOps.Stat(file, &status) != 0) {
    why_not = std::strerror(errno);
  } else {
    why_not = WhyNoJournal(status);
    if (why_not.empty()) return file;
  }
  FileOps.Close(file);
  errno = EINVAL;  // not ENOENT: something stands at the name
  return -1;
}

}  // namespace

int OpenJournalForReading(const std::string& path, std::string& why_not) {
  return KeepIfJournal(FileOps.Open(path.c_str(), O_RDONLY | kJournalFlags), why_not);
}

int OpenJournalForAppending(const std::string& path, std::string& why_not) {
  return KeepIfJournal(FileOps.Create(path.c_str(), O_RDWR | O_APPEND | O_CREAT | kJournalFlags, 0666), why_not);
}
