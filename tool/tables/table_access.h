// How the workbench subcommands reach a table: read-only beside a running
// trainer, or locked for a change.
//
// A subcommand that only looks opens the file for reading alone and takes
// no lock, so it works while the trainer drills the same table. One that
// changes it opens it as the trainer does, which takes the table's lock:
// while a trainer or another tool has the table open it is refused.
#ifndef NELVAS_TOOL_TABLES_TABLE_ACCESS_H_
#define NELVAS_TOOL_TABLES_TABLE_ACCESS_H_

#include <string>

#include "table/word_table.h"
#include "tool/tables/table_image.h"

// Reads the word table `name` whole into `image`, without locking it.
// Returns 0, or the exit code after the reason went to standard error.
int ReadTableForLooking(const std::string& name, const char* subcommand, TableImage& image);

// Opens the word table `name` as `table`, holding its lock, and reads it
// whole into `image`. Returns 0, or the exit code after the reason went to
// standard error (`table` is then closed). `verb` names the change in the
// messages ("delete from").
int OpenTableForChange(const std::string& name, const char* verb, WordTable& table, TableImage& image);

#endif  // NELVAS_TOOL_TABLES_TABLE_ACCESS_H_
