// The three tables of git's merge driver read from their files, each
// refused with its reason on standard error as the tool's other commands
// refuse a table, and handed to the merge of merge/merge_tables.h.
#ifndef NELVAS_TOOL_SYNC_MERGE_FILES_H_
#define NELVAS_TOOL_SYNC_MERGE_FILES_H_

#include <string>

#include "merge/merge_tables.h"

// Reads their table `name` whole, without locking it. Returns 0, or the
// exit code after the reason went to standard error.
int ReadMergeSide(const std::string& name, MergeTable& side);

// Reads the pairs of the ancestor `name`, without locking it: the merge
// needs its words and levels, never its records, so they are read a block
// at a time and only the words kept. An empty file is a table without
// pairs: git hands one over as the ancestor of a table added on both
// sides. Returns 0, or the exit code after the reason went to standard
// error.
int ReadMergeBase(const std::string& name, MergeTable& base);

// Judges the ancestor (`base`) or their table as ReadMergeBase and
// ReadMergeSide do, reading no record. Returns 0, or the exit code after
// the reason went to standard error.
int JudgeMergeSide(const std::string& name, bool base);

// Opens our table `name` for the change, locked as `table`, and reads it.
// `path` gets its file name. Returns 0, or the exit code after the reason
// went to standard error (`table` is then closed).
int OpenOurTable(const std::string& name, WordTable& table, std::string& path, MergeTable& ours);

#endif  // NELVAS_TOOL_SYNC_MERGE_FILES_H_
