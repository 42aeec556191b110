#include "files/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/leftover_files.h"
#include "seam/file_ops.h"

namespace {

// A long piece is written in blocks, so that a table of 5 MB does not need
// a single write the size of the file.
constexpr size_t kWriteBlock = 1 << 20;
// Short pieces (a header, the records between two removed ones) are
// gathered into writes of this size, so that a table with every other
// record removed is not written a record at a time.
constexpr size_t kGatherBytes = 64 * 1024;

std::string Reason(const std::string& step) { return step + ": " + std::strerror(errno); }

// The disk is set to write what was written so far each time this much
// more has come: it then works while the rest is written, and the sync
// that ends the writing waits for the last of it, not for the whole file.
constexpr off_t kWritebackEvery = 256 << 10;

// The new file's bytes as the pieces hold them: a long piece (a run of kept
// records) from where it lies, without a copy; short ones gathered first.
struct PieceWriter {
  int File;                  // the new file
  off_t Position = 0;        // where the next write starts
  std::string Gathered;      // short pieces waiting for their write, fewer than kGatherBytes
  off_t WrittenBack = 0;     // the position up to which the disk was last set to write
};

bool WriteOut(PieceWriter& writer, std::string_view bytes) {
  if (const int error = WriteWholeAt(writer.File, bytes.data(), bytes.size(), writer.Position); error != 0) {
    errno = error;
    return false;
  }
  writer.Position += static_cast<off_t>(bytes.size());
  // Only a head start: the sync reports what the disk could not write.
  if (writer.Position - writer.WrittenBack >= kWritebackEvery) {
    FileOps.StartWriteback(writer.File);
    writer.WrittenBack = writer.Position;
  }
  return true;
}

bool WriteGathered(PieceWriter& writer) {
  if (!WriteOut(writer, writer.Gathered)) return false;
  writer.Gathered.clear();
  return true;
}

bool WritePiece(PieceWriter& writer, std::string_view piece) {
  if (piece.size() < kGatherBytes) {
    const size_t taken = std::min(piece.size(), kGatherBytes - writer.Gathered.size());
    writer.Gathered.append(piece.substr(0, taken));
    if (writer.Gathered.size() < kGatherBytes) return true;
    if (!WriteGathered(writer)) return false;
    writer.Gathered.append(piece.substr(taken));
    return true;
  }
  if (!writer.Gathered.empty() && !WriteGathered(writer)) return false;
  for (; !piece.empty(); piece.remove_prefix(std::min(piece.size(), kWriteBlock))) {
    if (!WriteOut(writer, piece.substr(0, kWriteBlock))) return false;
  }
  return true;
}

bool WritePieces(int file, const std::vector<std::string_view>& pieces) {
  PieceWriter writer{file, 0, {}, 0};
  for (const std::string_view piece : pieces) {
    if (!WritePiece(writer, piece)) return false;
  }
  return writer.Gathered.empty() || WriteGathered(writer);
}

// The status of the file being replaced: of the locked one, or of what the
// name leads to. False (errno set) when it cannot be read; `found` tells
// whether there is an old regular file whose owner and mode the new one takes.
bool OldFileStatus(const FileReplacement& replacement, const std::string& path, struct stat& old, bool& found) {
  found = false;
  if (replacement.LockedFile >= 0) {
    found = FileOps.Stat(replacement.LockedFile, &old) == 0;
    return found;
  }
  if (FileOps.StatPath(path.c_str(), &old) != 0) return errno == ENOENT;
  found = S_ISREG(old.st_mode);
  return true;
}

// The old file's owner, group and permission bits on the new one: the
// learner's file stays theirs, readable by whom it was.
bool TakeOverOwnerAndMode(const struct stat& old, int file, const std::string& what, std::string& failure) {
  struct stat fresh {};
  if (FileOps.Stat(file, &fresh) != 0) {
    failure = Reason("cannot read the " + what + "'s owner and permissions");
    return false;
  }
  if ((old.st_uid != fresh.st_uid || old.st_gid != fresh.st_gid) &&
      FileOps.ChangeOwner(file, old.st_uid, old.st_gid) != 0) {
    failure = Reason("cannot give the new " + what + " the old one's owner");
    return false;
  }
  if (FileOps.ChangeMode(file, old.st_mode & 07777) != 0) {
    failure = Reason("cannot give the new " + what + " the old one's permissions");
    return false;
  }
  return true;
}

// The new file written whole, given the old one's owner and mode, and on
// the disk; false (with `failure`) at the first step that fails. It stays
// open, and so locked, until it is in place: a file unlocked beside the old
// one is a leftover to every other writer.
bool WriteNewFile(int file, const std::vector<std::string_view>& pieces, const struct stat* old,
                  const std::string& what, std::string& failure) {
  bool written = WritePieces(file, pieces);
  if (!written) failure = Reason("cannot write the new " + what);
  written = written && (old == nullptr || TakeOverOwnerAndMode(*old, file, what, failure));
  if (written && FileOps.Sync(file) != 0) {
    failure = Reason("cannot bring the new " + what + " to the disk");
    written = false;
  }
  return written;
}

// The failure of a replacement whose name another program took meanwhile.
std::string ReplacedMeanwhile(const std::string& what) {
  return "another program replaced or removed the " + what + " meanwhile; it was not changed";
}

// Just before the rename: the name must still lead to the file the caller
// locked. A program that takes no lock may have replaced it.
bool NameStillLeadsToLockedFile(const std::string& path, const FileReplacement& replacement, std::string& failure) {
  if (replacement.LockedFile < 0) return true;
  int error = 0;
  if (NameLeadsToFile(path.c_str(), replacement.LockedFile, error)) return true;
  const std::string what = replacement.What;
  failure = error == 0 ? ReplacedMeanwhile(what)
                       : "cannot see whether the " + what + " is still in place: " + std::strerror(error);
  return false;
}

// Swaps `fresh` and `path` back after a swap brought out another file than
// the locked one, so that the other program's file keeps its place. False
// (with `failure`) when that is not how they stand afterwards; `fresh` is
// then emptied unless it names our new file, so that the caller removes
// nothing but ours.
bool SwapBack(std::string& fresh, const std::string& path, int new_file, const std::string& what,
              std::string& failure) {
  const bool swapped = FileOps.Exchange(fresh.c_str(), path.c_str()) == 0;
  int error = 0;
  if (swapped && NameLeadsToFile(fresh.c_str(), new_file, error)) return true;
  failure = "another program replaced the " + what + " meanwhile, and its file could not be put back; it is " +
            (swapped ? "by another name now: " : "now ") + fresh;
  fresh.clear();
  return false;
}

// Puts the new file `fresh`, open as `new_file`, in the place of the locked
// file at `path` and removes the old one. The name is swapped with the new
// file's in one step (Exchange) and what came out is looked at: when it is
// not the locked file, a program that takes no lock put another file there
// since the last look, and the two are swapped back, so that its file
// stays and ours goes. What remains: a program that renames a file over
// the name in the moment between the swap and the swap back replaces our
// new table (which no one then loses) and sees its own swapped out, which
// is left by the new file's name and told, never removed; where the system
// cannot swap (not Linux, a file system without it) the rename follows the
// last look, and a file put in place between the two is overwritten.
//
// On a failure `fresh` names what the caller is to remove: the new file,
// or nothing (emptied) when the name no longer leads to it.
bool PutInPlaceOfLockedFile(std::string& fresh, const std::string& path, int locked_file, int new_file,
                            const std::string& what, std::string& failure) {
  if (FileOps.Exchange(fresh.c_str(), path.c_str()) != 0) {
    if (errno == ENOENT) {
      failure = ReplacedMeanwhile(what);
      return false;
    }
    const bool cannot_swap = errno == ENOSYS || errno == EINVAL || errno == ENOTSUP;
    if (cannot_swap && FileOps.Rename(fresh.c_str(), path.c_str()) == 0) return true;
    failure = Reason("cannot put the new " + what + " in place of " + path);
    return false;
  }
  int error = 0;
  if (NameLeadsToFile(fresh.c_str(), locked_file, error)) {
    FileOps.Unlink(fresh.c_str());  // the old file, now by the new one's name
    return true;
  }
  const int unseen = error;
  if (!SwapBack(fresh, path, new_file, what, failure)) return false;
  failure = unseen == 0 ? ReplacedMeanwhile(what)
                        : "cannot see whether the " + what + " is still in place: " + std::strerror(unseen);
  return false;
}

// After the rename the new file is in place; a directory that cannot be
// synced is told, since the rename may not outlast a power cut.
ReplaceOutcome SyncDirectory(const std::string& path, std::string& failure) {
  if (const int error = SyncDirectoryOf(path); error != 0) {
    errno = error;
    failure = Reason("its directory could not be synced");
    return ReplaceOutcome::kReplacedNotDurable;
  }
  return ReplaceOutcome::kReplaced;
}

}  // namespace

int SyncDirectoryOf(const std::string& path) {
  const int directory = FileOps.Open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return errno;
  const int error = FileOps.Sync(directory) == 0 ? 0 : errno;
  FileOps.Close(directory);
  return error;
}

bool NameLeadsToFile(const char* path, int file, int& error) {
  struct stat named {}, open {};
  error = 0;
  if (FileOps.Stat(file, &open) != 0) {
    error = errno;
    return false;
  }
  if (FileOps.StatPath(path, &named) != 0) {
    if (errno != ENOENT) error = errno;
    return false;
  }
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino && open.st_nlink > 0;
}

ReplaceOutcome ReplaceFile(const FileReplacement& replacement, const std::vector<std::string_view>& pieces,
                           std::string& failure) {
  // Renaming over a symbolic link would put the new file in the link's
  // place and leave the file it points to as it was.
  const std::string path = FileBehind(replacement.Path);
  const std::string what = replacement.What;
  struct stat old {};
  bool found = false;
  if (!OldFileStatus(replacement, path, old, found)) {
    failure = Reason("cannot read the " + what + "'s owner and permissions");
    return ReplaceOutcome::kNotReplaced;
  }
  // A rename gives the name a new file; a second name of the old one would
  // go on holding the old bytes, a copy that silently stops following.
  if (replacement.LockedFile >= 0 && old.st_nlink > 1) {
    failure = "it has another name too (a hard link), which would keep the old " + what +
              "; it was not changed (give it a file of its own, e.g. with cp, first)";
    return ReplaceOutcome::kNotReplaced;
  }
  RemoveLeftoverFiles(path);
  // Readable by nobody else until it has the old file's permissions; a
  // file that is new gets what the process's umask gives.
  std::string fresh;
  const int file = CreateNewFileBeside(path, found ? 0600 : 0666, fresh);
  if (file < 0) {
    failure = Reason("cannot create " + fresh);
    return ReplaceOutcome::kNotReplaced;
  }
  bool written = WriteNewFile(file, pieces, found ? &old : nullptr, what, failure) &&
                 NameStillLeadsToLockedFile(path, replacement, failure);
  if (written && replacement.LockedFile >= 0) {
    written = PutInPlaceOfLockedFile(fresh, path, replacement.LockedFile, file, what, failure);
  } else if (written && FileOps.Rename(fresh.c_str(), path.c_str()) != 0) {
    failure = Reason("cannot put the new " + what + " in place of " + path);
    written = false;
  }
  if (!written && !fresh.empty()) FileOps.Unlink(fresh.c_str());
  // Its bytes are on the disk already: a failing close loses none of them.
  FileOps.Close(file);
  if (!written) return ReplaceOutcome::kNotReplaced;
  return SyncDirectory(path, failure);
}
