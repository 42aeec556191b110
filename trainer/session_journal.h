// The session journal's writer: at the end of a run that opened a table,
// one line saying what the run did is appended to the journal (its format
// is in journal/journal_line.h).
//
// The line goes to the file in one write with O_APPEND, so that a run
// killed on the way loses at most its own line, and two trainers on two
// tables beside each other never write into each other's lines. Like the
// progress file, the journal is a convenience: one that cannot be written
// is passed over and never stops the run; the learner is told at the end. The journal is opened,
// read, appended to and closed through the file services' seam (FileOps
// in seam/file_ops.h), which tests swap to make a call fail.
#ifndef NELVAS_TRAINER_SESSION_JOURNAL_H_
#define NELVAS_TRAINER_SESSION_JOURNAL_H_

#include <cstdint>
#include <string>

#include "journal/journal_line.h"

// The journal line of the run so far on `table_file`: RunTally's answers
// and levels and LevelCounts as they stand, between `start` and `end`
// (seconds since the epoch).
JournalEntry EntryOfRun(const std::string& table_file, int64_t start, int64_t end);

// Appends `entry` to the journal at `path`, with the header line before it
// when the file is new or empty. False when the line was not written whole;
// `why_not`, when given, then says why in words. What stands at the name
// and is no journal (shell/journal_file.h) is left untouched.
bool AppendJournalLine(const JournalEntry& entry, const std::string& path = kJournalFileName,
                       std::string* why_not = nullptr);

#endif  // NELVAS_TRAINER_SESSION_JOURNAL_H_
