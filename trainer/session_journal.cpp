#include "trainer/session_journal.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "journal/journal_file.h"
#include "seam/file_ops.h"
#include "shell/shell_state.h"

namespace {

// Whether the journal's last byte ends a line. A line cut short by a full
// disk or a crash must not swallow the next one: the new line then starts
// on a line of its own, and the damaged one stays a single skipped line.
bool EndsInLineEnd(int file, off_t size) {
  char last = '\n';
  ssize_t got;
  do {
    got = FileOps.ReadAt(file, &last, 1, size - 1);
  } while (got < 0 && errno == EINTR);
  return got != 1 || last == '\n';
}

// The bytes to append: the line, after the header when the journal is
// empty, or after a line end when its last line was cut short.
std::string TextToAppend(int file, const JournalEntry& entry) {
  std::string text;
  struct stat status {};
  if (FileOps.Stat(file, &status) == 0) {
    if (status.st_size == 0) text = JournalHeader() + "\n";
    else if (!EndsInLineEnd(file, status.st_size)) text = "\n";
  }
  return text + FormatJournalLine(entry);
}

}  // namespace

JournalEntry EntryOfRun(const std::string& table_file, int64_t start, int64_t end) {
  JournalEntry entry;
  entry.Start = FormatJournalTime(start);
  entry.End = FormatJournalTime(end);
  entry.Table = table_file;
  for (int d = kDirectionGermanToEsperanto; d <= kDirectionEsperantoToGerman; ++d) {
    JournalDirection& direction = entry.Directions[d];
    direction.Right = RunTally.Right[d];
    direction.Wrong = RunTally.Wrong[d];
    direction.DrilledLevels = RunTally.DrilledLevels[d];
    for (int k = 0; k < kLevels; ++k) direction.Counts[k] = LevelCounts[d][k];
  }
  return entry;
}

bool AppendJournalLine(const JournalEntry& entry, const std::string& path, std::string* why_not) {
  std::string reason;
  const int file = OpenJournalForAppending(path, reason);
  if (file < 0) {
    if (why_not != nullptr) *why_not = reason;
    return false;
  }
  const std::string text = TextToAppend(file, entry);
  // One write, never a second for the rest: a second could land after
  // another run's line. A short write leaves a cut line that readers skip.
  ssize_t put;
  do {
    put = FileOps.Append(file, text.data(), text.size());
  } while (put < 0 && errno == EINTR);
  const int write_error = put < 0 ? errno : 0;
  const bool closed = FileOps.Close(file) == 0;
  if (put == static_cast<ssize_t>(text.size()) && closed) return true;
  if (why_not != nullptr) {
    *why_not = write_error != 0 ? std::strerror(write_error) : put >= 0 && put < ssize_t(text.size()) ? "the line was cut short" : "closing it failed";
  }
  return false;
}
