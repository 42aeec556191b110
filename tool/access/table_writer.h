// The table tool's own writes to a table file: creating a new, empty word
// table, and replacing a locked table whole by a rewritten one (delete,
// pack, dedupe, merge). The trainer never creates a table; all other
// writes go through table/, and a pair is stored by pairs/word_pairs.h.
#ifndef NELVAS_TOOL_ACCESS_TABLE_WRITER_H_
#define NELVAS_TOOL_ACCESS_TABLE_WRITER_H_

#include <string>

#include "seam/clock.h"
#include "table/word_table.h"
#include "tool/access/table_image.h"

// The bytes of an empty word table: version 3, the date, no records, code
// page 437 as its language driver, the fields F1 and F2 C(width), F12 and F21 N(1,0), 0x0D and 0x1A.
std::string EmptyWordTableBytes(int word_width, const CalendarDate& date);

// Creates `path`, which must not exist yet, holding `bytes`, and brings it
// and its name to the disk. Returns 0 or the errno of the failed step; a
// file that could not be written whole is removed again. `sync_error`
// (when given) is 0, or the errno of a sync that failed after the file was
// written whole: it then stands, but a power cut soon may take it away.
int CreateTableFile(const std::string& path, const std::string& bytes, int* sync_error = nullptr);

// Replaces the table locked as `table`, whose file is `path`, by
// `rewritten` (crash-safe, files/file_replace.h), then closes `table`.
// Returns the exit code: kExitSuccess; kExitNotDurable, told on standard
// error, when the table was replaced but its directory could not be
// synced; kExitFileError, with the reason, when it was not replaced and
// the old table stands as it was. `verb` names the change in the message.
int WriteRewrittenTable(WordTable& table, const std::string& path, const RewrittenTable& rewritten, const char* verb);

#endif  // NELVAS_TOOL_ACCESS_TABLE_WRITER_H_
