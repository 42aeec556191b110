/*
 * Guards the tool's standard output at both ends of a run: closed descriptors are filled before
 * other files are opened, and writes are flushed and checked as they are made. Two process-wide
 * flags carry state between the calls, one for a failure already reported and one for a standard
 * input that was closed at the start. The checks for output landing on an input file compare what
 * fstat and stat tell of the two, not their path names.
 */
#include "tool/standard_output.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "seam/file_ops.h"
#include "tool/tool_commands.h"

namespace {

constexpr int kColumnsWithoutTerminal = 80;

bool output_failure_reported = false;
bool standard_input_was_closed = false;  // ReserveStandardStreams put /dev/null there

// Only EBADF means closed: a descriptor whose status cannot be read for some other reason still
// occupies its number and must not be filled.
bool IsOpen(int descriptor) {
  struct stat status {};
  return FileOps.Stat(descriptor, &status) == 0 || errno != EBADF;
}

// Inode numbers are unique only within one device, so both have to agree.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

void ReserveStandardStreams() {
  // open() takes the lowest free descriptor: filled from 0 up, each lands
  // on the one that was closed.
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (IsOpen(descriptor)) continue;
    if (descriptor == STDIN_FILENO) standard_input_was_closed = true;
    // Standard error gets a writable /dev/null, so messages to it vanish without an error, while a
    // write to standard output fails on its read-only descriptor.
    const int flags = descriptor == STDERR_FILENO ? O_WRONLY : O_RDONLY;
    const int opened = FileOps.Open("/dev/null", flags);
    // A descriptor that landed on another number fills no gap and would only leak; a failed open
    // is negative and leaves nothing to close.
    if (opened >= 0 && opened != descriptor) FileOps.Close(opened);
  }
}

// Only the first call prints; the consequence given to a later one is dropped.
void ReportOutputFailure(const std::string& consequence) {
  if (output_failure_reported) return;
  output_failure_reported = true;
  ReportError("cannot write to standard output" + (consequence.empty() ? "" : ": " + consequence));
}

bool WriteStandardOutput(const std::string& text) {
  // The flush is part of the test, since fwrite may only fill stdio's buffer and a full disk then
  // shows up at fflush.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
  ReportOutputFailure();
  return false;
}

void ShowRecordOfAChange(const std::string& text, const std::string& what) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return;
  ReportOutputFailure("the change is made; " + what + " follows here");
  std::fwrite(text.data(), 1, text.size(), stderr);
}

bool OutputFailureReported() { return output_failure_reported; }

bool StandardInputWasClosed() { return standard_input_was_closed; }

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return FileOps.StatPath(a.c_str(), &first) == 0 && FileOps.StatPath(b.c_str(), &second) == 0 &&
         SameFile(first, second);
}

bool StandardOutputIsFile(const std::string& path) {
  struct stat output {}, file {};
  return FileOps.Stat(STDOUT_FILENO, &output) == 0 && FileOps.StatPath(path.c_str(), &file) == 0 &&
         SameFile(output, file);
}

int RefuseOutputOnto(const std::string& path, const char* what) {
  if (!StandardOutputIsFile(path)) return 0;
  struct stat output {};
  // Only a regular file of 0 bytes counts as emptied by the shell. With >> the table keeps its
  // bytes, so its size is not 0 and the plainer refusal below is given.
  if (FileOps.Stat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode) && output.st_size == 0) {
    // `export t.dbf > t.dbf`: the shell emptied the file before the tool
    // ran, so "nothing was done" alone would hide that it is lost.
    ReportError("standard output is " + std::string(what) + " " + path + " itself, and the shell emptied it (> " +
                path + " empties the file) before nelvas-table started: it is now 0 bytes long, and nothing in " +
                "nelvas-table can bring its bytes back. Restore it from git (git checkout -- " + path +
                ") or from a copy, and send the output elsewhere");
    return kExitFileError;
  }
  ReportError("standard output is " + std::string(what) + " " + path +
              " itself: nothing was done; send the output elsewhere");
  return kExitFileError;
}

int OutputColumns() {
  winsize size{};
  // A terminal may answer the call with 0 columns, which counts as not knowing and falls back to
  // 80.
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kColumnsWithoutTerminal;
}
