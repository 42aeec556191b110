/*
 * Builds a journal entry from the run's tallies and appends it to the journal file. EntryOfRun
 * only copies shared state, so it must be called while RunTally and LevelCounts still describe the
 * run; AppendJournalLine then opens, writes and closes the file.
 */
#include "trainer/session_journal.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "journal/journal_file.h"
#include "journal/log_append.h"
#include "seam/file_ops.h"
#include "shell/shell_state.h"

JournalEntry EntryOfRun(const std::string& table_file, int64_t start, int64_t end) {
  JournalEntry entry;
  entry.Start = FormatJournalTime(start);
  entry.End = FormatJournalTime(end);
  entry.Table = table_file;
  // The direction constants index the entry, the tally and the counts alike.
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
  const std::string header = JournalHeader();
  const bool written = AppendToLog(file, LogRules{header, false}, FormatJournalLine(entry), reason);
  // Closed even after a failed append, so the descriptor does not leak. A failed close also counts
  // as a failure.
  const bool closed = FileOps.Close(file) == 0;
  if (written && closed) return true;
  if (why_not != nullptr) *why_not = written ? "closing it failed" : reason;
  return false;
}
