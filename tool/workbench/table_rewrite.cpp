#include "tool/workbench/table_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "seam/file_ops.h"
#include "table/table_io.h"
#include "table/word_table.h"
#include "tool/tables/leftover_files.h"

namespace {

// The new table is written in blocks, so that a table of 5 MB does not need
// a single write the size of the file.
constexpr size_t kWriteBlock = 1 << 20;

std::string Reason(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

// Removes the new files that killed rewrites left beside `path`. This
// program holds the table's lock, so no rewrite of its own process is
// writing one; another process's file is left while that process runs.
void RemoveLeftoverFiles(const std::string& path) {
  for (const LeftoverFile& left : LeftoverFiles(path)) {
    if (left.ProcessEnded || left.Process == getpid()) {
      FileOps.Unlink(left.Path.c_str());
    }
  }
}

// A fresh file beside `path`: ".<name>.new-<pid>-<n>", hidden from a plain ls.
int CreateBeside(const std::string& path, std::string& fresh, std::string& failure) {
  const int file = CreateNewFileBeside(path, 0600, fresh);
  if (file < 0) failure = Reason(("cannot create " + fresh).c_str());
  return file;
}

// Writes all `count` bytes at `position`, in as many writes as it takes.
bool WriteAllAt(int file, const char* bytes, size_t count, off_t position, std::string& failure) {
  for (size_t done = 0; done < count;) {
    const ssize_t put = FileOps.WriteAt(file, bytes + done, count - done, position + static_cast<off_t>(done));
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      failure = Reason("cannot write the new table");
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

// The new table's bytes go out as the pieces hold them. A long piece (a
// run of kept records) is written from where it lies, in writes of at most
// kWriteBlock bytes, without a copy; short ones (the header, the records
// between two removed ones) are gathered first into writes of kGatherBytes,
// so that a table with every other record removed is not written a record
// at a time.
constexpr size_t kGatherBytes = 64 * 1024;

struct PieceWriter {
  int File;
  off_t Position = 0;     // where the next write starts
  std::string Gathered;   // short pieces waiting for their write, fewer than kGatherBytes
};

bool WriteOut(PieceWriter& writer, std::string_view bytes, std::string& failure) {
  if (!WriteAllAt(writer.File, bytes.data(), bytes.size(), writer.Position, failure)) return false;
  writer.Position += static_cast<off_t>(bytes.size());
  return true;
}

bool WriteGathered(PieceWriter& writer, std::string& failure) {
  if (!WriteOut(writer, writer.Gathered, failure)) return false;
  writer.Gathered.clear();
  return true;
}

bool WritePiece(PieceWriter& writer, std::string_view piece, std::string& failure) {
  if (piece.size() < kGatherBytes) {
    const size_t taken = std::min(piece.size(), kGatherBytes - writer.Gathered.size());
    writer.Gathered.append(piece.substr(0, taken));
    if (writer.Gathered.size() < kGatherBytes) return true;
    if (!WriteGathered(writer, failure)) return false;
    writer.Gathered.append(piece.substr(taken));
    return true;
  }
  if (!writer.Gathered.empty() && !WriteGathered(writer, failure)) return false;
  for (; !piece.empty(); piece.remove_prefix(std::min(piece.size(), kWriteBlock))) {
    if (!WriteOut(writer, piece.substr(0, kWriteBlock), failure)) return false;
  }
  return true;
}

bool WriteWhole(int file, const std::vector<std::string_view>& pieces, std::string& failure) {
  PieceWriter writer{file, 0, {}};
  for (const std::string_view piece : pieces) {
    if (!WritePiece(writer, piece, failure)) return false;
  }
  return writer.Gathered.empty() || WriteGathered(writer, failure);
}

// The old file's owner, group and permission bits on the new one: the
// learner's table stays theirs, readable by whom it was.
bool TakeOverOwnerAndMode(int locked_file, int file, std::string& failure) {
  struct stat old_status {}, new_status {};
  if (FileOps.Stat(locked_file, &old_status) != 0 || FileOps.Stat(file, &new_status) != 0) {
    failure = Reason("cannot read the table's owner and permissions");
    return false;
  }
  if ((old_status.st_uid != new_status.st_uid || old_status.st_gid != new_status.st_gid) &&
      FileOps.ChangeOwner(file, old_status.st_uid, old_status.st_gid) != 0) {
    failure = Reason("cannot give the new table the old one's owner");
    return false;
  }
  if (FileOps.ChangeMode(file, old_status.st_mode & 07777) != 0) {
    failure = Reason("cannot give the new table the old one's permissions");
    return false;
  }
  return true;
}

bool WriteNewFile(int locked_file, int file, const std::vector<std::string_view>& pieces, std::string& failure) {
  if (!WriteWhole(file, pieces, failure) || !TakeOverOwnerAndMode(locked_file, file, failure)) return false;
  if (FileOps.Sync(file) != 0) {
    failure = Reason("cannot bring the new table to the disk");
    return false;
  }
  return true;
}

// After the rename the new table is in place; a directory that cannot be
// synced is told, since the rename may not outlast a power cut.
ReplaceOutcome SyncDirectory(const std::string& path, std::string& failure) {
  const int directory = FileOps.Open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = directory >= 0 && FileOps.Sync(directory) == 0;
  if (!synced) failure = Reason("its directory could not be synced");
  if (directory >= 0) FileOps.Close(directory);
  return synced ? ReplaceOutcome::kReplaced : ReplaceOutcome::kReplacedNotDurable;
}

// Just before the rename: the name must still lead to the file this
// program locked. A program that takes no lock may have replaced it.
bool NameStillLeadsToLockedFile(const std::string& path, int locked_file, std::string& failure) {
  const int16_t status = CheckNameLeadsToFile(path.c_str(), locked_file);
  if (status == 0) return true;
  failure = status == kTableRemoved ? "another program replaced or removed the table meanwhile; it was not changed"
                                    : "cannot see whether the table is still in place: " + DescribeTableStatus(status);
  return false;
}

}  // namespace


ReplaceOutcome ReplaceTableFile(const std::string& named_path, int locked_file,
                                const std::vector<std::string_view>& pieces, std::string& failure) {
  // Renaming over a symbolic link would put the new table in the link's
  // place and leave the table it points to as it was.
  const std::string path = FileBehind(named_path);
  RemoveLeftoverFiles(path);
  std::string fresh;
  const int file = CreateBeside(path, fresh, failure);
  if (file < 0) return ReplaceOutcome::kNotReplaced;
  bool written = WriteNewFile(locked_file, file, pieces, failure);
  if (FileOps.Close(file) != 0 && written) {
    failure = Reason("cannot write the new table");
    written = false;
  }
  written = written && NameStillLeadsToLockedFile(path, locked_file, failure);
  if (written && FileOps.Rename(fresh.c_str(), path.c_str()) != 0) {
    failure = Reason(("cannot put the new table in place of " + path).c_str());
    written = false;
  }
  if (!written) {
    FileOps.Unlink(fresh.c_str());
    return ReplaceOutcome::kNotReplaced;
  }
  return SyncDirectory(path, failure);
}
