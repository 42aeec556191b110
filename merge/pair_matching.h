// Which pair of one table is which pair of another: the first step of a
// merge, which knows pairs by their words.
//
// A pair of the base is found again on a side
//   1. with both its words: first in its place, where the records of the
//      two tables run side by side (the base pair after the one that the
//      side's previous pair was found as, or a little after it, past a run
//      of removed records), else as the first copy not found yet, wherever
//      it stands; so a pair stored twice and deduplicated on one side loses
//      one copy, not both;
//   2. failing that, as edited: a pair of the side not found in step 1
//      that has the same Esperanto word (its German word was edited), in
//      its place or else the first such;
//   3. failing that, likewise with the same German word (its Esperanto
//      word was edited).
// A pair whose two words both changed cannot be told from a pair deleted
// and another added; the merge treats it so.
#ifndef NELVAS_MERGE_PAIR_MATCHING_H_
#define NELVAS_MERGE_PAIR_MATCHING_H_

#include <cstdint>
#include <vector>

#include "merge/pair_merge.h"

struct PairMatch {
  std::vector<int32_t> SideOf;  // per base pair: its index on the side, -1 when the side lacks it
  std::vector<int32_t> BaseOf;  // per pair of the side: the base pair it is, -1 when added
  std::vector<bool> Whole;      // per base pair: found with both its words, so they need no comparing again
};

// Finds each pair of `base` on `side` by the two steps above.
PairMatch MatchPairs(const std::vector<PairState>& base, const std::vector<PairState>& side);

// Per pair of `later_candidates` (indices into `later`, in order): the
// index of the same pair (both words equal) among the pairs of `earlier`
// listed in `earlier_candidates` (in order), each taken once, in order; -1
// when there is none. How the same pair added on both sides is found.
std::vector<int32_t> MatchSameWords(const std::vector<PairState>& earlier, const std::vector<int32_t>& earlier_candidates,
                                    const std::vector<PairState>& later, const std::vector<int32_t>& later_candidates);

#endif  // NELVAS_MERGE_PAIR_MATCHING_H_
