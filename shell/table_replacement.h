// A table replaced under the running trainer.
//
// git pull, a sync client, an editor or cp through a new file replace the
// table by putting another file under its name. The run's writes would
// then go into a file that no name leads to, and be lost with it. So
// before each verdict's write, each pair added, each move or promotion of
// a level and each menu, the run looks once at the name (one stat: device,
// inode and links against the open file), and nothing more while it leads
// to the run's file.
//
// When it leads to another file, or for a moment to none while the new
// file is written, the run writes nothing more into its own, waits
// briefly for the new one, takes it with the same lock and judgement as at
// start-up (shell/open_run_table.h) and carries the session into it by the
// pair merge (merge/pair_merge.h), as git's merge driver would: the table
// as the run opened it is the ancestor, the run's own file (with the
// change about to be written) is ours, the new file is theirs; a pair that
// conflicts keeps our side. The merged table replaces the new file,
// crash-safe, and the run goes on in it with its levels counted again; a
// drill under way ends as "#" ends it, and the main menu says on its last
// row what happened.
//
// Where the new file cannot be taken (refused, locked by another program,
// gone for good), the run's table is written beside the name under a name
// that was not there (STEM-1.EXT, ...) and the run goes on in that file;
// the end of the run names it. Nothing is lost in any case.
#ifndef NELVAS_SHELL_TABLE_REPLACEMENT_H_
#define NELVAS_SHELL_TABLE_REPLACEMENT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "pairs/word_pairs.h"

// What became of the latest replacement of the run's table.
enum class ReplacementOutcome : uint8_t {
  kNone,           // the table was not replaced, or the main menu has told it
  kCarriedIn,      // the session was carried into the new table, which the run goes on in
  kWrittenBeside,  // the new file could not be taken: the run goes on in its table written beside the name
  kNotWritten,     // neither could be done: the run goes on in its own file, its changes told as not on the disk
};

// The latest replacement, for the main menu's last row and the end of the run.
struct TableReplacement {
  ReplacementOutcome Outcome = ReplacementOutcome::kNone;
  std::vector<std::string> ConflictWords;  // kCarriedIn: the Esperanto word of each pair that conflicted, ours kept
  std::string Reason;                      // kWrittenBeside, kNotWritten: why the new file could not be taken
  std::string BesidePath;                  // kWrittenBeside: the file the run's table was written to
};
extern TableReplacement LatestReplacement;

// Where the run's table lives.
struct RunTableFile {
  std::string Path;          // the file the run's table goes by now
  std::string NamedPath;     // the table's file name, as the run opened it
  std::string BesideReason;  // why the run went on in a table written beside the name; empty while it did not
};
extern RunTableFile RunFile;

// A change the run is about to write, which a replacement carries into
// the new table instead.
struct UnwrittenChange {
  int32_t Record = 0;                    // the record whose level changes, 0 for none
  int Direction = 0;                     // the direction of that level
  int Level = 0;                         // its new level
  const NewWordPair* NewPair = nullptr;  // a pair to add, nullptr for none
};

// Starts watching the run's table, just opened as TheTable from the file
// `path`: notes which file it is and keeps the table as it is now, the
// ancestor of a later merge.
void WatchRunTable(const std::string& path);

// Stops watching, once the run's table is closed.
void StopWatchingRunTable();

// Before a write of `change` (nullptr before a menu or an operation): one
// look at the name. False while it leads to the run's file: the caller
// goes on as ever. True when the table was replaced: `change` was carried
// into the table the run now works on (the caller writes it no more), the
// levels are counted again, and LatestReplacement says what happened.
bool CarryOverReplacedTable(const UnwrittenChange* change = nullptr);
// The two steps of CarryOverReplacedTable, for a caller that does more
// between them: the one look (true when the name no longer leads to the
// run's file), and the carrying of `change` into the table that replaced it.
bool RunTableReplaced();
void CarryIntoReplacedTable(const UnwrittenChange* change);

// True from a replacement until the main menu has told it: the drills,
// the drill menu and the adding of pairs end, back to the main menu.
bool TableWasReplaced();
// The main menu has told the latest replacement.
void ForgetReplacement();

#endif  // NELVAS_SHELL_TABLE_REPLACEMENT_H_
