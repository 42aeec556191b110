#include "files/leftover_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "seam/file_ops.h"

std::string DirectoryPrefixOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string DirectoryOf(const std::string& path) {
  const std::string prefix = DirectoryPrefixOf(path);
  if (prefix.empty()) return ".";
  return prefix.size() == 1 ? "/" : prefix.substr(0, prefix.size() - 1);
}

namespace {

// The beginning of the name of every new file of a replacement of `path`.
std::string NewFileStem(const std::string& path) { return "." + path.substr(DirectoryPrefixOf(path).size()) + ".new-"; }

// Whether `text` is a decimal number that a process number or an attempt can be.
bool IsNumber(const std::string& text) {
  return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The process number in a new file's `name` (stem, pid, "-", n), or 0 when
// the name is not one of them.
pid_t ProcessOfNewFile(const std::string& name, const std::string& stem) {
  if (name.compare(0, stem.size(), stem) != 0) return 0;
  const std::string rest = name.substr(stem.size());
  const size_t dash = rest.find('-');
  if (dash == std::string::npos || !IsNumber(rest.substr(0, dash)) || !IsNumber(rest.substr(dash + 1))) return 0;
  return static_cast<pid_t>(std::atoi(rest.substr(0, dash).c_str()));
}

// A process that no longer exists writes no file. One that exists but is
// not ours to signal (EPERM) still runs.
bool ProcessHasEnded(pid_t process) { return kill(process, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string FileBehind(const std::string& path) {
  char resolved[PATH_MAX];
  return FileOps.ResolvePath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string NewFileName(const std::string& path, pid_t process, int n) {
  return DirectoryPrefixOf(path) + NewFileStem(path) + std::to_string(process) + "-" + std::to_string(n);
}

int CreateNewFileBeside(const std::string& path, mode_t mode, std::string& fresh) {
  // A name is taken only by a file of this process's earlier replacement or
  // output; a hundred of them means something else is wrong.
  constexpr int kNameAttempts = 100;
  for (int n = 0; n < kNameAttempts; ++n) {
    fresh = NewFileName(path, getpid(), n);
    const int file = FileOps.Create(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (file >= 0 || errno != EEXIST) return file;
  }
  return -1;
}

std::vector<LeftoverFile> LeftoverFiles(const std::string& named_path) {
  const std::string path = FileBehind(named_path);
  std::vector<std::string> names;
  std::vector<LeftoverFile> left;
  if (FileOps.ListDirectory(DirectoryOf(path).c_str(), names) != 0) return left;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const pid_t process = ProcessOfNewFile(name, NewFileStem(path));
    if (process > 0) left.push_back({DirectoryPrefixOf(path) + name, process, ProcessHasEnded(process)});
  }
  return left;
}

void RemoveLeftoverFiles(const std::string& path, bool own_too) {
  for (const LeftoverFile& left : LeftoverFiles(path)) {
    if (left.ProcessEnded || (own_too && left.Process == getpid())) FileOps.Unlink(left.Path.c_str());
  }
}
