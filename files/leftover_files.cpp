#include "files/leftover_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// How long a new file may stand unlocked after its creation: its writer
// creates it and then locks it, and a file seen between the two is not
// yet a leftover.
constexpr int64_t kUnlockedGraceSeconds = 2;

// What one name of a new file beside `path` holds now.
enum class SlotState {
  kFree,      // no file of that name
  kWritten,   // a writer holds the file's lock, or took it a moment ago
  kLeftover,  // a file of ours that nothing writes any more
  kForeign,   // something else by that name (a link, a directory): never touched
};

SlotState LookAtSlot(const std::string& name) {
  const int file = FileOps.Open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return errno == ENOENT ? SlotState::kFree : SlotState::kForeign;
  struct stat status {};
  SlotState state = SlotState::kForeign;
  // A new file has one name; one with a second name is someone's file.
  if (FileOps.Stat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1) {
    // Either way from the clock: a clock set back must not keep a leftover.
    const int64_t age = FileOps.Now() - static_cast<int64_t>(status.st_mtime);
    const bool young = age < kUnlockedGraceSeconds && age > -kUnlockedGraceSeconds;
    // A shared lock is had only when no writer holds its exclusive one.
    const bool unlocked = FileOps.Lock(file, LOCK_SH | LOCK_NB) == 0;
    state = unlocked && !young ? SlotState::kLeftover : SlotState::kWritten;
  }
  FileOps.Close(file);
  return state;
}

}  // namespace

std::string FileBehind(const std::string& path) {
  char resolved[PATH_MAX];
  return FileOps.ResolvePath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string NewFileName(const std::string& path, int slot) {
  return DirectoryPrefixOf(path) + NewFileStem(path) + std::to_string(slot);
}

int CreateNewFileBeside(const std::string& path, mode_t mode, std::string& fresh) {
  for (int slot = 0; slot < kNewFileSlots; ++slot) {
    fresh = NewFileName(path, slot);
    const int file = FileOps.Create(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (file < 0 && errno == EEXIST) continue;
    if (file < 0) return -1;
    // The lock tells every other program that this file is being written.
    // It is waited for: a look for leftovers may hold a shared lock on it
    // for a moment. A file system without locks leaves it unlocked: it is
    // then taken for a leftover only once it is older than the grace.
    FileOps.Lock(file, LOCK_EX);
    return file;
  }
  errno = EEXIST;
  return -1;
}

std::vector<LeftoverFile> LeftoverFiles(const std::string& named_path) {
  const std::string path = FileBehind(named_path);
  std::vector<LeftoverFile> left;
  for (int slot = 0; slot < kNewFileSlots; ++slot) {
    const std::string name = NewFileName(path, slot);
    const SlotState state = LookAtSlot(name);
    if (state == SlotState::kWritten || state == SlotState::kLeftover) {
      left.push_back({name, state == SlotState::kLeftover});
    }
  }
  return left;
}

void RemoveLeftoverFiles(const std::string& path) {
  for (const LeftoverFile& left : LeftoverFiles(path)) {
    if (left.WriterEnded) FileOps.Unlink(left.Path.c_str());
  }
}
