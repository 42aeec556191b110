// The three tables of a merge held in memory, and the merged table's
// bytes. Both programs merge this way: the table tool as git's merge
// driver, from three files, and the trainer when its table is replaced
// under a running session, from the table as it opened it, its own state
// and the new file. Neither the files nor their reading are known here:
// each program reads them its own way (the tool with its refusals on
// standard error, the trainer through its open table) and hands over the
// bytes; the rules of merge/pair_merge.h see the pairs.
#ifndef NELVAS_MERGE_MERGE_TABLES_H_
#define NELVAS_MERGE_MERGE_TABLES_H_

#include <string>
#include <string_view>
#include <vector>

#include "merge/pair_merge.h"
#include "seam/clock.h"
#include "table/record_blocks.h"
#include "table/word_table.h"

// One table of a merge.
struct MergeTable {
  std::string Header;            // the header and descriptors as its file holds them (DataStart - 1 bytes)
  WordTable Layout;              // its fields and record length, and the record window that levels are read in; no file
  RecordBlock Records;           // its records 1 to RecordCount, as the file holds them; none for a table read a block at a time
  std::vector<PairState> Pairs;  // its records in order, as pairs: their words look into Records, or into Words
  std::string Words;             // the words kept from its blocks, for a table read a block at a time, which its Pairs look into instead
  std::string Converted;         // its words brought into our code page (ConvertMergeWords), which its Pairs then look into
  // Their table read a block at a time: per record in order, the bytes
  // that lie outside its two word fields (its flag and levels among them),
  // BesideWordsLength bytes each; with the words kept, the record as it stood.
  std::string BesideWords;
  size_t BesideWordsLength = 0;  // the bytes of each record in BesideWords
};

// The handle's fields, without its file and current record, as the layout
// of a merge table.
WordTable LayoutOf(const WordTable& table);

// The pairs of `table`'s Records, whose layout is `table.Layout`.
void ReadMergePairs(MergeTable& table);

// Keeps the pairs of `block`, records of a table laid out as `handle`
// (which reads their levels), in `base`: their words are copied into
// base.Words, whose room `records` (the table's whole count) reserves on
// the first block, so that no word moves once kept. For an ancestor,
// whose records the merge never needs.
void KeepMergePairsOfBlock(MergeTable& base, WordTable& handle, const RecordBlock& block, int32_t records);

// The same for their table, whose records the merged table takes parts of
// or whole: of each record the bytes outside its word fields are kept too
// (BesideWords), so that it is built again as it stood when the merge needs
// it. The table is read a block at a time rather than whole, sparing the
// memory of a full table's image, whose taking and giving back cost a
// merge more than the rest of the reading.
void KeepMergeRecordsOfBlock(MergeTable& theirs, WordTable& handle, const RecordBlock& block, int32_t records);

// Brings the words of `side` (the ancestor or theirs, their pairs read)
// from its own code page (side.Layout.WordCodePage, as judged) into ours,
// `page`, so that the merge compares and writes words of one page: a side
// in our page is left as it is. A word that `page` cannot hold is marked
// (EsperantoUnwritable, GermanUnwritable): never equal to a word of ours,
// and a conflict when the merge would take it. Neither page may be kUnknown.
void ConvertMergeWords(MergeTable& side, CodePage page);

// A word of a pair of the merge in UTF-8, for messages: read in our code
// page `page`, or as it was for one that page cannot hold.
std::string MergeWordAsUtf8(const PairState& pair, PairPart part, CodePage page);

// The limits our table sets on the merged pairs.
MergeLimits LimitsOf(const MergeTable& ours);

// The merged table: our header, and a record per merged pair in our layout.
struct MergedTable {
  std::string Header;                  // our header, counting the merged pairs and dated
  std::vector<std::string_view> Runs;  // its records in order: runs in our records, then Added
  RecordBytesBuffer Added;             // the records of the pairs only theirs has, in our layout
};

// The merged table of `pairs`, dated `date`. Parts of ours keep our bytes;
// parts of theirs are copied as they stand where their field is like ours,
// written anew in our field otherwise. Our pairs' records are built in the
// place of our records, which `ours` then no longer holds as they were,
// nor its pairs.
MergedTable MergedTableOf(MergeTable& ours, const MergeTable& theirs, const std::vector<MergedPair>& pairs,
                          const CalendarDate& date);

// The bytes of the merged table's file in order: the header, the records
// and the end-of-file marker. They look into `merged`.
std::vector<std::string_view> MergedTableBytes(const MergedTable& merged);

#endif  // NELVAS_MERGE_MERGE_TABLES_H_
