#include "shell/table_writing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "seam/file_ops.h"
#include "table/table_io.h"

namespace {

// Tries of beside names before the writing gives up.
constexpr int kBesideNames = 1000;

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// `path` with "-n" before the extension of its last component.
std::string BesideName(const std::string& path, int n) {
  const size_t slash = path.rfind('/');
  const size_t point = path.rfind('.');
  const bool has_extension = point != std::string::npos && (slash == std::string::npos || point > slash + 1);
  const size_t at = has_extension ? point : path.size();
  return path.substr(0, at) + "-" + std::to_string(n) + path.substr(at);
}

// The new file of a replacement, hidden beside the table.
std::string NewFileOf(const std::string& path, int n) {
  const size_t slash = path.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return prefix + "." + base + ".new-" + std::to_string(getpid()) + "-" + std::to_string(n);
}

std::string Reason(int error) { return std::strerror(error != 0 ? error : EIO); }

// Writes the pieces one after another into `file` and brings them to the disk: 0 or errno.
int WritePieces(int file, const std::vector<std::string_view>& pieces) {
  off_t at = 0;
  for (const std::string_view piece : pieces) {
    if (const int error = WriteWholeAt(file, piece.data(), piece.size(), at)) return error;
    at += static_cast<off_t>(piece.size());
  }
  return FileOps.Sync(file) == 0 ? 0 : errno;
}

// Syncs the directory of `path`, so that a rename or a new name there lasts: 0 or errno.
int SyncDirectoryOf(const std::string& path) {
  const int directory = FileOps.Open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (directory < 0) return errno;
  const int error = FileOps.Sync(directory) == 0 ? 0 : errno;
  FileOps.Close(directory);
  return error;
}

// Creates the first free name that `name_of(n)` gives, exclusively: its
// descriptor, or -1 with errno.
template <typename NameOf>
int CreateFirstFree(NameOf&& name_of, mode_t mode, std::string& created) {
  for (int n = 1; n <= kBesideNames; ++n) {
    created = name_of(n);
    const int file = FileOps.Create(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (file >= 0 || errno != EEXIST) return file;
  }
  errno = EEXIST;
  return -1;
}

// Writes the pieces into a new file of `name_of`'s names: 0 or errno, and no file left on failure.
template <typename NameOf>
int WriteNewFile(NameOf&& name_of, mode_t mode, const std::vector<std::string_view>& pieces, std::string& created) {
  const int file = CreateFirstFree(name_of, mode, created);
  if (file < 0) return errno;
  int error = WritePieces(file, pieces);
  if (FileOps.Close(file) != 0 && error == 0) error = errno;
  if (error != 0) FileOps.Unlink(created.c_str());
  return error;
}

}  // namespace

bool ReplaceTableBytes(const std::string& path, int locked_file, const std::vector<std::string_view>& pieces,
                       std::string& failure) {
  struct stat locked {};
  if (FileOps.Stat(locked_file, &locked) != 0) {
    failure = Reason(errno);
    return false;
  }
  std::string fresh;
  const int error = WriteNewFile([&](int n) { return NewFileOf(path, n); }, locked.st_mode & 07777, pieces, fresh);
  if (error != 0) {
    failure = "the merged table could not be written: " + Reason(error);
    return false;
  }
  // Another program that takes no lock may have replaced the name meanwhile.
  if (CheckNameLeadsToFile(path.c_str(), locked_file) != 0 || FileOps.Rename(fresh.c_str(), path.c_str()) != 0) {
    FileOps.Unlink(fresh.c_str());
    failure = "another program replaced the table again meanwhile";
    return false;
  }
  SyncDirectoryOf(path);  // the merged table is in place; a failed sync risks only its lasting
  return true;
}

bool WriteTableBeside(const std::string& path, mode_t mode, const std::vector<std::string_view>& pieces,
                      std::string& written, std::string& failure) {
  const int error = WriteNewFile([&](int n) { return BesideName(path, n); }, mode, pieces, written);
  if (error != 0) {
    failure = Reason(error);
    return false;
  }
  SyncDirectoryOf(path);
  return true;
}
