// How the workbench subcommands reach a table: read-only beside a running
// trainer, or locked for a change.
//
// A subcommand that only looks opens the file for reading alone and takes
// no lock, so it works while the trainer drills the same table. One that
// changes it opens it as the trainer does, which takes the table's lock:
// while a trainer or another tool has the table open it is refused.
#ifndef NELVAS_TOOL_ACCESS_TABLE_ACCESS_H_
#define NELVAS_TOOL_ACCESS_TABLE_ACCESS_H_

#include <functional>
#include <string>

#include "table/read_only_table.h"
#include "table/record_blocks.h"
#include "pairs/table_judgement.h"
#include "table/table_io.h"
#include "table/word_table.h"
#include "tool/access/table_image.h"

// What a command that only looks at a table refuses of it, beyond a file
// that cannot be opened.
enum class LookRefuses {
  kNothing,     // check, which lists every problem itself
  kUnreadable,  // export: a table whose words can be found is written as far as it can be read
  kUnserved,    // the workbench's looks: what the changing commands refuse too
};
// The open-and-check steps of every command that only looks at a table:
// the name `name` is no output of the command, the file is opened for
// reading alone without the lock (so that it works beside a trainer), its
// layout is judged from one look into `layout` (and table.Layout), the
// table is refused as `refuses` says, and but for kNothing the code page of
// its words is judged into `code_page` (and table.WordCodePage). Returns 0,
// or the exit code after the reason went to standard error (`table` is
// then closed). A table opened is the caller's to close.
int OpenTableForLooking(const std::string& name, const char* subcommand, LookRefuses refuses, ReadOnlyTable& table,
                        LayoutJudgement& layout, CodePageJudgement& code_page);
// Reads the word table `name` whole into `image`, without locking it.
// Returns 0, or the exit code after the reason went to standard error.
int ReadTableForLooking(const std::string& name, const char* subcommand, TableImage& image);

// Judges `name` as ReadTableForLooking does, reading no record: 0 when it
// would be read, or the exit code after the reason went to standard error.
// For a command that reads several tables side by side and says first
// what is wrong with them in order.
int JudgeTableForLooking(const std::string& name, const char* subcommand);

// The same without reading it whole, for a look that needs one record at a
// time (stats and due count): `visit(handle, flag)` sees each record loaded
// in a handle that can also read other records, in order, read in blocks;
// `flag` is its deletion flag. `path` gets the table's file name.
int WalkTableForLooking(const std::string& name, const char* subcommand, std::string& path,
                        const std::function<void(const WordTable&, uint8_t)>& visit);

// The same a block of records at a time, for a look that takes the
// records' bytes where they lie: `visit(handle, block)` sees each block as
// read (ForEachRecordBlock in table/record_blocks.h); LoadBlockRecord makes
// one of its records the current one of the handle.
int WalkTableBlocksForLooking(const std::string& name, const char* subcommand, std::string& path,
                              const std::function<void(WordTable&, const RecordBlock&)>& visit);

// The open-and-check steps of every command that changes a table (the
// workbench's, import, repair): the table's file `path` is no output of the
// command, it is opened for reading and writing and locked (a table in use
// is refused), and its layout is judged from one look (pairs/
// table_judgement.h) on the very file that is then changed. Returns 0, or
// the exit code after "cannot `verb` PATH: " and the reason went to
// standard error (`file` is then closed). What the judgement found is the
// caller's to weigh: each command refuses what keeps it from its change.
int OpenFileForChange(const std::string& path, const char* verb, OwnedFile& file, LayoutJudgement& judged);
// Opens the word table `name` as `table`, holding its lock, and reads it
// whole into `image`. Returns 0, or the exit code after the reason went to
// standard error (`table` is then closed). `verb` names the change in the
// messages ("delete from").
int OpenTableForChange(const std::string& name, const char* verb, WordTable& table, TableImage& image);

// The same for a change of one record (edit): `image` gets the header and
// the fields, and its records are not read (ReadTableHead), so that the
// change takes as long on a large table as on a small one.
int OpenTableForOneChange(const std::string& name, const char* verb, WordTable& table, TableImage& image);

#endif  // NELVAS_TOOL_ACCESS_TABLE_ACCESS_H_
