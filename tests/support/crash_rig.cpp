#include "tests/support/crash_rig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "seam/file_ops.h"

namespace {

// A write not yet made to last: the bytes it overwrote and the size the
// file had, kept through a descriptor of its own that stays open.
struct UnsyncedWrite {
  int Kept;             // a duplicate of the written file's descriptor
  dev_t Device;         // the file written
  ino_t Inode;
  off_t Position;       // where the write began
  std::string Before;   // the bytes it overwrote (fewer where the file was shorter)
  off_t SizeBefore;     // the file's size before it
};

// A change of a directory's names not yet made to last.
struct UnsyncedName {
  enum Kind { kCreated, kRenamed, kSwapped, kRemoved } What;  // what was done
  std::string From;     // the new name (created), the old name (renamed), one name (swapped), the name (removed)
  std::string To;       // the name renamed to, the other name swapped
  std::string Kept;     // a second name for the file that a rename overwrote or a removal took, or ""
};

int changes_left = -1;  // changing calls still to happen; -1 for all
int changes_made = 0;
int kept_names = 0;
std::vector<UnsyncedWrite> writes;
std::vector<UnsyncedName> names;

// Whether the next changing call still happens; false once killed.
bool Happens() {
  if (changes_left == 0) {
    errno = EIO;
    return false;
  }
  if (changes_left > 0) --changes_left;
  ++changes_made;
  return true;
}

// A second name in the same directory for the file at `path`, kept until
// the directory is synced: what an undo puts back.
std::string KeepUnderSecondName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string kept = path.substr(0, slash + 1) + ".crash-kept-" + std::to_string(kept_names++);
  return link(path.c_str(), kept.c_str()) == 0 ? kept : "";
}

ssize_t WriteAt(int file, const void* buffer, size_t count, off_t position) {
  if (!Happens()) return -1;
  struct stat status {};
  if (fstat(file, &status) == 0) {
    UnsyncedWrite undo{dup(file), status.st_dev, status.st_ino, position, {}, status.st_size};
    if (position < status.st_size) {
      undo.Before.resize(std::min<size_t>(count, size_t(status.st_size - position)));
      const ssize_t got = pread(file, undo.Before.data(), undo.Before.size(), position);
      undo.Before.resize(got > 0 ? size_t(got) : 0);
    }
    writes.push_back(std::move(undo));
  }
  return kPosixFileOps.WriteAt(file, buffer, count, position);
}

ssize_t Append(int file, const void* buffer, size_t count) {
  if (!Happens()) return -1;
  struct stat status {};
  if (fstat(file, &status) == 0) writes.push_back({dup(file), status.st_dev, status.st_ino, status.st_size, {}, status.st_size});
  return kPosixFileOps.Append(file, buffer, count);
}

int Create(const char* path, int flags, mode_t mode) {
  struct stat status {};
  const bool existed = stat(path, &status) == 0;
  if (!Happens()) return -1;
  const int file = kPosixFileOps.Create(path, flags, mode);
  if (file >= 0 && !existed) names.push_back({UnsyncedName::kCreated, path, "", ""});
  return file;
}

int Rename(const char* from, const char* to) {
  if (!Happens()) return -1;
  const std::string kept = KeepUnderSecondName(to);
  const int result = kPosixFileOps.Rename(from, to);
  if (result == 0) {
    names.push_back({UnsyncedName::kRenamed, from, to, kept});
  } else if (!kept.empty()) {
    unlink(kept.c_str());
  }
  return result;
}

int Exchange(const char* from, const char* to) {
  if (!Happens()) return -1;
  const int result = kPosixFileOps.Exchange(from, to);
  if (result == 0) names.push_back({UnsyncedName::kSwapped, from, to, ""});
  return result;
}

int Unlink(const char* path) {
  if (!Happens()) return -1;
  const std::string kept = KeepUnderSecondName(path);
  const int result = kPosixFileOps.Unlink(path);
  if (result == 0) {
    names.push_back({UnsyncedName::kRemoved, path, "", kept});
  } else if (!kept.empty()) {
    unlink(kept.c_str());
  }
  return result;
}

int ChangeOwner(int file, uid_t owner, gid_t group) {
  return Happens() ? kPosixFileOps.ChangeOwner(file, owner, group) : -1;
}
int ChangeMode(int file, mode_t mode) { return Happens() ? kPosixFileOps.ChangeMode(file, mode) : -1; }

// A file's sync makes its writes last; a directory's, its names.
int Sync(int file) {
  if (!Happens()) return -1;
  const int result = kPosixFileOps.Sync(file);
  struct stat status {};
  if (result != 0 || fstat(file, &status) != 0) return result;
  if (S_ISDIR(status.st_mode)) {
    for (const UnsyncedName& name : names) {
      if (!name.Kept.empty()) unlink(name.Kept.c_str());
    }
    names.clear();
    return result;
  }
  for (auto write = writes.begin(); write != writes.end();) {
    if (write->Device == status.st_dev && write->Inode == status.st_ino) {
      close(write->Kept);
      write = writes.erase(write);
    } else {
      ++write;
    }
  }
  return result;
}

void UndoName(const UnsyncedName& name) {
  switch (name.What) {
    case UnsyncedName::kCreated:
      unlink(name.From.c_str());
      break;
    case UnsyncedName::kRenamed:
      rename(name.To.c_str(), name.From.c_str());
      if (!name.Kept.empty()) rename(name.Kept.c_str(), name.To.c_str());
      break;
    case UnsyncedName::kSwapped:
      kPosixFileOps.Exchange(name.From.c_str(), name.To.c_str());
      break;
    case UnsyncedName::kRemoved:
      if (!name.Kept.empty()) rename(name.Kept.c_str(), name.From.c_str());
      break;
  }
}

void UndoWrite(const UnsyncedWrite& write) {
  // A power cut that cannot be simulated leaves the test judging the wrong
  // bytes: it says so, so that the failure that follows is understood.
  if (!write.Before.empty() &&
      pwrite(write.Kept, write.Before.data(), write.Before.size(), write.Position) != ssize_t(write.Before.size())) {
    std::perror("crash rig: the bytes before an unsynced write cannot be put back");
  }
  struct stat status {};
  if (fstat(write.Kept, &status) == 0 && status.st_size > write.SizeBefore && ftruncate(write.Kept, write.SizeBefore) != 0) {
    std::perror("crash rig: an unsynced growth cannot be cut back");
  }
  close(write.Kept);
}

}  // namespace

void InstallCrashRig(int changes_before_kill) {
  changes_left = changes_before_kill;
  changes_made = 0;
  writes.clear();
  names.clear();
  FileOps = kPosixFileOps;
  FileOps.WriteAt = WriteAt;
  FileOps.Append = Append;
  FileOps.Create = Create;
  FileOps.Rename = Rename;
  FileOps.Exchange = Exchange;
  FileOps.Unlink = Unlink;
  FileOps.ChangeOwner = ChangeOwner;
  FileOps.ChangeMode = ChangeMode;
  FileOps.Sync = Sync;
}

int ChangingCallsMade() { return changes_made; }

void CrashNow() {
  for (auto name = names.rbegin(); name != names.rend(); ++name) UndoName(*name);
  for (auto write = writes.rbegin(); write != writes.rend(); ++write) UndoWrite(*write);
  names.clear();
  writes.clear();
  FileOps = kPosixFileOps;
}
