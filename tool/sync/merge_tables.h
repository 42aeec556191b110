// The three tables of a merge as files: read into images whose pairs the
// rules of tool/sync/pair_merge.h see, and the merged table's bytes built
// in our table's layout.
#ifndef NELVAS_TOOL_SYNC_MERGE_TABLES_H_
#define NELVAS_TOOL_SYNC_MERGE_TABLES_H_

#include <string>
#include <vector>

#include "tool/sync/pair_merge.h"
#include "tool/tables/table_image.h"

// One table of a merge.
struct MergeTable {
  TableImage Image;              // the whole file; Pairs look into its records
  std::vector<PairState> Pairs;  // its records in order, as pairs
  std::string Words;             // the ancestor's words, which its Pairs look into instead
};

// Reads their table `name` whole, without locking it. Returns 0, or the
// exit code after the reason went to standard error.
int ReadMergeSide(const std::string& name, MergeTable& side);

// Reads the pairs of the ancestor `name`, without locking it: the merge
// needs its words and levels, never its records, so they are read a block
// at a time and only the words kept (Image holds no records). An empty file
// is a table without pairs: git hands one over as the ancestor of a table
// added on both sides. Returns 0, or the exit code after the reason went
// to standard error.
int ReadMergeBase(const std::string& name, MergeTable& base);

// Judges the ancestor (`base`) or their table as ReadMergeBase and
// ReadMergeSide do, reading no record. Returns 0, or the exit code after
// the reason went to standard error.
int JudgeMergeSide(const std::string& name, bool base);

// Opens our table `name` for the change, locked as `table`, and reads it.
// Returns 0, or the exit code after the reason went to standard error
// (`table` is then closed).
int OpenOurTable(const std::string& name, WordTable& table, MergeTable& ours);

// The limits our table sets on the merged pairs.
MergeLimits LimitsOf(const MergeTable& ours);

// The merged table, ready for WriteRewrittenTable (tool/tables/table_writer.h).
struct MergedTable {
  RewrittenTable Table;     // its runs look into our image's records and into Added
  RecordBytesBuffer Added;  // the records of the pairs only theirs has, in our layout
};

// The merged table, dated `date`: our header, and a record per merged pair
// in our layout. Parts of ours keep our bytes; parts of theirs are copied
// as they stand where their field is like ours, written anew in our field
// otherwise. Our pairs' records are built in the place of our records,
// which `ours` then no longer holds as they were, nor its pairs.
MergedTable MergedTableOf(MergeTable& ours, const MergeTable& theirs, const std::vector<MergedPair>& pairs,
                          const CalendarDate& date);

#endif  // NELVAS_TOOL_SYNC_MERGE_TABLES_H_
