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

// "64 MiB", "1 GiB": the largest size, in words.
std::string SizeInWords(uint64_t bytes) {
  if (bytes >= (uint64_t{1} << 30) && bytes % (uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  return std::to_string(bytes >> 20) + " MiB";
}

// Why the open file is no journal (or log of at most `largest` bytes);
// empty when it is one.
std::string WhyNoJournal(const struct stat& status, uint64_t largest) {
  if (S_ISDIR(status.st_mode)) return "it is a directory";
  if (!S_ISREG(status.st_mode)) return "it is no regular file (a FIFO, a device or a socket)";
  if (status.st_nlink != 1) return "it has another name too (a hard link), perhaps that of a table";
  if (uint64_t(status.st_size) > largest) {
    return "it is larger than " + SizeInWords(largest) + ", more than any trainer writes";
  }
  return "";
}

// The opened `file` when it is a journal; else closed, with the reason.
int KeepIfJournal(int file, uint64_t largest, std::string& why_not) {
  if (file < 0) {
    why_not = WhyOpeningFailed(errno);
    return -1;
  }
  struct stat status {};
  if (FileOps.Stat(file, &status) != 0) {
    why_not = std::strerror(errno);
  } else {
    why_not = WhyNoJournal(status, largest);
    if (why_not.empty()) return file;
  }
  FileOps.Close(file);
  errno = EINVAL;  // not ENOENT: something stands at the name
  return -1;
}

}  // namespace

int OpenLogForReading(const std::string& path, uint64_t largest, std::string& why_not) {
  return KeepIfJournal(FileOps.Open(path.c_str(), O_RDONLY | kJournalFlags), largest, why_not);
}

int OpenLogForAppending(const std::string& path, uint64_t largest, std::string& why_not) {
  return KeepIfJournal(FileOps.Create(path.c_str(), O_RDWR | O_APPEND | O_CREAT | kJournalFlags, 0666), largest,
                       why_not);
}

int OpenJournalForReading(const std::string& path, std::string& why_not) {
  return OpenLogForReading(path, kLongestJournal, why_not);
}

int OpenJournalForAppending(const std::string& path, std::string& why_not) {
  return OpenLogForAppending(path, kLongestJournal, why_not);
}
