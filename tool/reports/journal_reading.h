// Reading the session journal for history and due: the lines of one table.
#ifndef NELVAS_TOOL_REPORTS_JOURNAL_READING_H_
#define NELVAS_TOOL_REPORTS_JOURNAL_READING_H_

#include <functional>
#include <string>
#include <vector>

#include "journal/journal_line.h"

// Whether `entry` is a run on the table file `table_path`. The journal
// names the table as the trainer opened it, relative to the journal's
// directory (the trainer's working directory), so both names are compared
// as files when both exist, and as names otherwise.
bool IsRunOnTable(const JournalEntry& entry, const std::string& journal_path, const std::string& table_path);

// Tells on standard error that line `number` of the journal is no journal
// line and is skipped.
void SayNoJournalLine(const std::string& journal_path, long number);

// Calls visit(run) for each line of the journal at `journal_path` that is
// a run on `table_path`, in the journal's order, as the journal is read: a
// journal of years is never held whole, nor are its runs. A damaged or
// foreign line, and one longer than any the trainer writes, is skipped
// with one notice on standard error naming it. False when the journal
// cannot be read or is refused (journal/journal_file.h): `why_not` then
// says why in words, and `missing` whether nothing stands at its name.
bool ForEachRunOf(const std::string& journal_path, const std::string& table_path,
                  const std::function<void(const JournalEntry&)>& visit, std::string& why_not, bool& missing);

#endif  // NELVAS_TOOL_REPORTS_JOURNAL_READING_H_
