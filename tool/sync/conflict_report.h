// The words in which the merge names a conflict on standard error: the
// record of the merged table (or of theirs, for a pair the merged table
// lacks), the pair's words and what happened on each side, so that the
// learner can find the pair with find and mend it with edit.
#ifndef NELVAS_TOOL_SYNC_CONFLICT_REPORT_H_
#define NELVAS_TOOL_SYNC_CONFLICT_REPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "merge/pair_merge.h"
#include "text/code_pages.h"

// The tables' pairs and the merged table, as the report sees them.
struct ConflictScene {
  const std::vector<PairState>& Ours;    // our pairs before the merge
  const std::vector<PairState>& Theirs;  // their pairs
  const std::vector<MergedPair>& Merged; // the merged table
  std::vector<int32_t> MergedRecordOf;   // per pair of ours: its record in the merged table, 0 when it left
  size_t EsperantoWidth;                 // our field F1's width
  size_t GermanWidth;                    // our field F2's width
  CodePage Page;                         // our code page, which the merge holds every word in
};

// The record of each pair of ours in the merged `pairs`.
std::vector<int32_t> MergedRecordNumbers(size_t our_pairs, const std::vector<MergedPair>& pairs);

// One line, without its end, naming `conflict` and what the merge kept.
std::string DescribeConflict(const MergeConflict& conflict, const ConflictScene& scene);

#endif  // NELVAS_TOOL_SYNC_CONFLICT_REPORT_H_
