#include "seam/standard_output_guard.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "seam/file_ops.h"

namespace {

// Where the output `descriptor` leads, as Linux shows it; empty elsewhere
// or when it is not known.
std::string NameOfOutput(int descriptor) {
  char resolved[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  if (FileOps.ResolvePath(link.c_str(), resolved) == nullptr) return "";
  return resolved;
}

// How many bytes a write to `descriptor` would overwrite: those at or
// after its position in a regular file not opened for appending; 0 when a
// write there replaces nothing.
off_t BytesOverwrittenBy(int descriptor) {
  struct stat status {};
  if (FileOps.Stat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_APPEND) != 0) return 0;
  const off_t position = lseek(descriptor, 0, SEEK_CUR);
  if (position < 0 || position >= status.st_size) return 0;
  return status.st_size - position;
}

// How the shell opens one output: over its bytes, emptied, at its end.
struct Redirections {
  const char* InPlace;    // what opens it without emptying it ("1<>")
  const char* Emptying;   // what empties the file first ("> FILE")
  const char* Appending;  // what adds at its end (">> FILE")
};

// The reason for the output `descriptor`, called `what` and opened as
// `opened` shows; empty when it may be written.
std::string WhyOutputIsGuarded(int descriptor, const char* what, const Redirections& opened) {
  const off_t held = BytesOverwrittenBy(descriptor);
  if (held == 0) return "";
  const std::string name = NameOfOutput(descriptor);
  return std::string(what) + " is the file" + (name.empty() ? std::string() : " " + name) +
         ", opened without emptying it (as " + opened.InPlace + " opens it), and what is printed would overwrite the " +
         std::to_string(held) + (held == 1 ? " byte" : " bytes") + " it holds, be it the table, the journal or any " +
         "other file: nothing was done; send the output to a file of its own (" + opened.Emptying +
         " empties it first, " + opened.Appending + " adds at its end)";
}

}  // namespace

std::string WhyStandardOutputIsGuarded() {
  return WhyOutputIsGuarded(STDOUT_FILENO, "standard output", {"1<>", "> FILE", ">> FILE"});
}

std::string WhyStandardErrorIsGuarded() {
  return WhyOutputIsGuarded(STDERR_FILENO, "standard error", {"2<>", "2> FILE", "2>> FILE"});
}

void TellWhyStandardErrorIsGuarded(const char* program, const std::string& why) {
  if (!WhyStandardOutputIsGuarded().empty()) return;
  std::printf("%s: %s\n", program, why.c_str());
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
