/*
 * Replaces or creates a file by writing a fresh one beside it, syncing and closing that, and
 * renaming it over the path. Until the rename the old contents stay untouched, and a failure at
 * any step removes the fresh file.
 */
#include "tool/reports/file_beside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "seam/file_ops.h"
#include "tool/tables/leftover_files.h"

namespace {

// Reads errno, so it has to run before another call can change it.
std::string Reason(const std::string& step) { return step + ": " + std::strerror(errno); }

// A fresh file beside `path`, ".<name>.new-<pid>-<n>", as a rewrite of a
// table makes one (and a later rewrite there removes it, left by a kill).
int CreateBeside(const std::string& path, std::string& fresh, std::string& failure) {
  const int file = CreateNewFileBeside(path, 0666, fresh);
  if (file < 0) failure = Reason("cannot create " + fresh);
  return file;
}

bool WriteAndSync(int file, const std::string& bytes, std::string& failure) {
  if (const int error = WriteWholeAt(file, bytes.data(), bytes.size(), 0); error != 0) {
    // WriteWholeAt hands back its error as a value, while Reason looks in errno.
    errno = error;
    failure = Reason("cannot write");
    return false;
  }
  // Synced before the rename, so that the name does not come to stand for contents not yet on the
  // disk.
  if (FileOps.Sync(file) != 0) {
    failure = Reason("cannot bring the file to the disk");
    return false;
  }
  return true;
}

}  // namespace

bool WriteFileBeside(const std::string& named_path, const std::string& bytes, std::string& failure) {
  const std::string path = FileBehind(named_path);
  struct stat status {};
  // A failing stat, as when nothing is there yet, does not stop the write.
  if (FileOps.StatPath(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    failure = S_ISDIR(status.st_mode) ? "it is a directory" : "it is no regular file, and is left as it is";
    return false;
  }
  std::string fresh;
  const int file = CreateBeside(path, fresh, failure);
  if (file < 0) return false;
  bool written = WriteAndSync(file, bytes, failure);
  // Closed even after a failed write, but then the first failure's message is kept.
  if (FileOps.Close(file) != 0 && written) {
    failure = Reason("cannot write");
    written = false;
  }
  if (written && FileOps.Rename(fresh.c_str(), path.c_str()) != 0) {
    failure = Reason("cannot put the new file in place");
    written = false;
  }
  if (!written) FileOps.Unlink(fresh.c_str());
  return written;
}
