#include "tool/history/file_beside.h"

#include <sys/stat.h>

#include "files/file_replace.h"
#include "files/leftover_files.h"
#include "seam/file_ops.h"

FileBesideOutcome WriteFileBeside(const std::string& named_path, const std::string& bytes, std::string& failure) {
  // What the name leads to must be a regular file or nothing: a rename
  // would put the picture in place of a FIFO or a device.
  struct stat status {};
  if (FileOps.StatPath(FileBehind(named_path).c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    failure = S_ISDIR(status.st_mode) ? "it is a directory" : "it is no regular file, and is left as it is";
    return FileBesideOutcome::kNotWritten;
  }
  switch (ReplaceFile({named_path, -1, "file"}, {bytes}, failure)) {
    case ReplaceOutcome::kReplaced:
      return FileBesideOutcome::kWritten;
    case ReplaceOutcome::kReplacedNotDurable:
      return FileBesideOutcome::kWrittenNotDurable;
    case ReplaceOutcome::kNotReplaced:
      break;
  }
  return FileBesideOutcome::kNotWritten;
}
