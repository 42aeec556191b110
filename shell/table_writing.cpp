#include "shell/table_writing.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "files/file_replace.h"
#include "seam/file_ops.h"

namespace {

// Names tried before the writing gives up.
constexpr int kBesideNames = 1000;

// `path` with "-n" before the extension of its last component.
std::string BesideName(const std::string& path, int n) {
  const size_t slash = path.rfind('/');
  const size_t point = path.rfind('.');
  const bool has_extension = point != std::string::npos && (slash == std::string::npos || point > slash + 1);
  const size_t at = has_extension ? point : path.size();
  return path.substr(0, at) + "-" + std::to_string(n) + path.substr(at);
}

// Takes the first free beside name with an empty file of `mode`: false,
// with errno, when none could be taken.
bool TakeBesideName(const std::string& path, mode_t mode, std::string& taken) {
  for (int n = 1; n <= kBesideNames; ++n) {
    taken = BesideName(path, n);
    const int file = FileOps.Create(taken.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (file >= 0) {
      FileOps.Close(file);  // the empty file holds the name; its bytes come next
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

bool WriteTableBeside(const std::string& path, mode_t mode, const std::vector<std::string_view>& pieces,
                      std::string& written, std::string& failure) {
  if (!TakeBesideName(path, mode, written)) {
    failure = std::string("no file could be made beside it: ") + std::strerror(errno);
    return false;
  }
  // Nobody locks the empty file that holds the name: it is replaced as a picture is.
  if (ReplaceFile({written, -1, "table"}, pieces, failure) == ReplaceOutcome::kNotReplaced) {
    FileOps.Unlink(written.c_str());
    return false;
  }
  return true;
}
