#include "tool/reports/file_beside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "seam/file_ops.h"

namespace {

constexpr int kNameAttempts = 100;

std::string Reason(const std::string& step) { return step + ": " + std::strerror(errno); }

// A fresh file beside `path`, ".<name>.new-<pid>-<n>": created exclusively,
// never a file that was there before.
int CreateBeside(const std::string& path, std::string& fresh, std::string& failure) {
  const size_t slash = path.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int n = 0; n < kNameAttempts; ++n) {
    fresh = prefix + "." + name + ".new-" + std::to_string(getpid()) + "-" + std::to_string(n);
    const int file = FileOps.Create(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (file >= 0) return file;
    if (errno != EEXIST) break;
  }
  failure = Reason("cannot create " + fresh);
  return -1;
}

bool WriteAndSync(int file, const std::string& bytes, std::string& failure) {
  if (const int error = WriteWholeAt(file, bytes.data(), bytes.size(), 0); error != 0) {
    errno = error;
    failure = Reason("cannot write");
    return false;
  }
  if (FileOps.Sync(file) != 0) {
    failure = Reason("cannot bring the file to the disk");
    return false;
  }
  return true;
}

}  // namespace

std::string ResolvedOutputPath(const std::string& path) {
  char resolved[PATH_MAX];
  return FileOps.ResolvePath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

bool WriteFileBeside(const std::string& named_path, const std::string& bytes, std::string& failure) {
  const std::string path = ResolvedOutputPath(named_path);
  struct stat status {};
  if (FileOps.StatPath(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    failure = S_ISDIR(status.st_mode) ? "it is a directory" : "it is no regular file, and is left as it is";
    return false;
  }
  std::string fresh;
  const int file = CreateBeside(path, fresh, failure);
  if (file < 0) return false;
  bool written = WriteAndSync(file, bytes, failure);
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
