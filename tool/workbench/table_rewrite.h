// Writing a table anew, crash-safe: the way delete, pack and dedupe remove
// records.
//
// Removing a record moves every later one, so it cannot be done in place
// without a moment in which the file is neither the old table nor the new
// one. Instead the new table is written whole to a file of its own in the
// same directory (created exclusively, never over another file), reaches
// the disk, gets the old file's owner and permissions, and is then renamed
// over the old one; the directory is synced so that the rename lasts. The
// caller holds the old file's lock meanwhile, so no trainer starts on the
// table half way. A crash before the rename leaves the old table (and at
// worst the new file beside it), one after it the new table.
#ifndef NELVAS_TOOL_WORKBENCH_TABLE_REWRITE_H_
#define NELVAS_TOOL_WORKBENCH_TABLE_REWRITE_H_

#include <string>
#include <string_view>
#include <vector>

// The files are created, written, given owner and mode, synced, renamed
// and removed, and the path resolved, through the file services' seam
// (FileOps in seam/file_ops.h), which tests swap to make a call fail.

// What became of a replacement.
enum class ReplaceOutcome {
  kReplaced,            // the new table is in place and its directory synced
  kNotReplaced,         // the old table is as it was; no new file is left
  kReplacedNotDurable,  // the new table is in place, but the directory's sync
                        // failed: a power cut soon after may bring the old one back
};

// Replaces the table file `path`, open and locked as `locked_file`, by
// the bytes of `pieces`, one after another. A `path` that is a symbolic
// link gets the file it points to replaced, so that the link stays and
// leads to the new table. Just before
// the rename the name must still lead to the locked file: a table that
// another program replaced or removed meanwhile is not replaced again.
// `failure` says what went wrong unless the outcome is kReplaced.
//
// Holding the lock, it first removes the new files that earlier rewrites
// of the same table left behind when they were killed (tool/tables/leftover_files.h).
ReplaceOutcome ReplaceTableFile(const std::string& path, int locked_file, const std::vector<std::string_view>& pieces,
                                std::string& failure);

#endif  // NELVAS_TOOL_WORKBENCH_TABLE_REWRITE_H_
