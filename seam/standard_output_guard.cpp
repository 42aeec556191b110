#include "seam/standard_output_guard.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "seam/file_ops.h"

namespace {

// Where standard output leads, as Linux shows it; empty elsewhere or when
// it is not known.
std::string NameOfStandardOutput() {
  char resolved[PATH_MAX];
  if (FileOps.ResolvePath("/proc/self/fd/1", resolved) == nullptr) return "";
  return resolved;
}

}  // namespace

std::string WhyStandardOutputIsGuarded() {
  struct stat status {};
  if (FileOps.Stat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) return "";
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0 || (flags & O_APPEND) != 0) return "";
  const off_t position = lseek(STDOUT_FILENO, 0, SEEK_CUR);
  if (position < 0 || position >= status.st_size) return "";
  const std::string name = NameOfStandardOutput();
  const off_t held = status.st_size - position;
  return "standard output is the file" + (name.empty() ? std::string() : " " + name) + ", opened without emptying it " +
         "(as 1<> opens it), and what is printed would overwrite the " + std::to_string(held) +
         (held == 1 ? " byte" : " bytes") + " it holds, be it the table, the journal or any other file: nothing was " +
         "done; send the output to a file of its own (> FILE empties it first, >> FILE adds at its end)";
}

bool FinishStandardOutput(int& error) {
  error = 0;
  const bool failed_before = std::ferror(stdout) != 0;
  if (std::fflush(stdout) != 0) error = errno;
  // close() reports what a network file system kept back until then.
  const bool closed = std::fclose(stdout) == 0;
  if (!closed && error == 0) error = errno;
  return !failed_before && error == 0 && closed;
}
