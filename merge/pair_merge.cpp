#include "merge/pair_merge.h"

#include <algorithm>

#include "merge/pair_matching.h"

namespace {

bool SamePart(const PairState& a, const PairState& b, int part) {
  switch (part) {
    case kPartEsperanto: return EsperantoOf(a) == EsperantoOf(b);
    case kPartGerman: return GermanOf(a) == GermanOf(b);
    case kPartLevelDE: return a.LevelDE == b.LevelDE;
    case kPartLevelED: return a.LevelED == b.LevelED;
    default: return a.Deleted == b.Deleted;
  }
}

enum class Fate { kUnchanged, kChanged, kDeleted };

// What a side did to a base pair: `side` is its pair there, nullptr when
// the side removed it; `whole` says that it was found with both words.
// Flagging a live pair deletes it; clearing the flag of a deleted one is a
// change like any other.
Fate FateOf(const PairState& base, const PairState* side, bool whole) {
  if (side == nullptr || (side->Deleted && !base.Deleted)) return Fate::kDeleted;
  for (int part = whole ? kPartLevelDE : 0; part < kPairParts; ++part) {
    if (!SamePart(base, *side, part)) return Fate::kChanged;
  }
  return Fate::kUnchanged;
}

int LevelOf(const PairState& pair, int part) { return part == kPartLevelDE ? pair.LevelDE : pair.LevelED; }

// The side whose level is lower; a level beats a field without one.
Side LowerLevel(const PairState& ours, const PairState& theirs, int part) {
  const int our_level = LevelOf(ours, part);
  const int their_level = LevelOf(theirs, part);
  if (our_level < 0) return their_level < 0 ? Side::kOurs : Side::kTheirs;
  return their_level >= 0 && their_level < our_level ? Side::kTheirs : Side::kOurs;
}

// The state of the merge while it runs.
struct Merge {
  const std::vector<PairState>& Base;
  const std::vector<PairState>& Ours;
  const std::vector<PairState>& Theirs;
  std::vector<bool> Kept;              // per pair of ours: whether it stays
  std::vector<MergedPair> OfOurs;      // per pair of ours that stays: what it becomes
  std::vector<MergeConflict> Conflicts;
};

// A pair that both sides kept: each part from the side that changed it.
// Equal parts come from ours, so that a pair left alone keeps our bytes.
// `words_alike`: both sides found it with both its words, which then need
// no comparing (the comparing would read them all once more).
MergedPair MergeParts(Merge& merge, int32_t o, int32_t t, const PairState& base, bool words_alike) {
  MergedPair merged{o, t};
  const PairState& ours = merge.Ours[size_t(o)];
  const PairState& theirs = merge.Theirs[size_t(t)];
  for (int part = words_alike ? kPartLevelDE : 0; part < kPairParts; ++part) {
    if (SamePart(ours, theirs, part) || SamePart(theirs, base, part)) continue;  // ours, as it is
    if (SamePart(ours, base, part)) {
      merged.From[part] = Side::kTheirs;
    } else if (part == kPartLevelDE || part == kPartLevelED) {
      merged.From[part] = LowerLevel(ours, theirs, part);
    } else {  // a word; the flag, having two values only, never gets here
      merge.Conflicts.push_back({ConflictKind::kWordsEditedApart, o, t, static_cast<PairPart>(part), false});
    }
  }
  return merged;
}

void Keep(Merge& merge, const MergedPair& merged) {
  merge.Kept[size_t(merged.OursIndex)] = true;
  merge.OfOurs[size_t(merged.OursIndex)] = merged;
}

// A base pair deleted on one side or both. Against a change on the other
// side it is a conflict, and our side stays: our changed pair, our flagged
// record, or nothing. Otherwise it is deleted as the deleting side has it:
// gone where a side removed it, flagged where a side flagged it.
void MergeDeletedPair(Merge& merge, const PairState& base, int32_t o, int32_t t, Fate ours, Fate theirs,
                      bool words_alike) {
  const bool ours_deleted = ours == Fate::kDeleted;
  if ((ours_deleted ? theirs : ours) == Fate::kChanged) {
    merge.Conflicts.push_back({ConflictKind::kDeletedAndChanged, o, t, kPartFlag, ours_deleted});
    if (o >= 0) Keep(merge, MergedPair{o, -1});
    return;
  }
  if (o < 0 || t < 0) return;
  if (ours_deleted) {
    Keep(merge, MergedPair{o, -1});
  } else {
    Keep(merge, MergeParts(merge, o, t, base, words_alike));  // flagged in theirs: the flag and whatever came with it
  }
}

// Decides base pair `b` as the two sides' matches have found it.
void MergeBasePair(Merge& merge, size_t b, const PairMatch& ours_match, const PairMatch& theirs_match) {
  const PairState& base = merge.Base[b];
  const int32_t o = ours_match.SideOf[b], t = theirs_match.SideOf[b];
  const Fate ours = FateOf(base, o >= 0 ? &merge.Ours[size_t(o)] : nullptr, ours_match.Whole[b]);
  const Fate theirs = FateOf(base, t >= 0 ? &merge.Theirs[size_t(t)] : nullptr, theirs_match.Whole[b]);
  const bool words_alike = ours_match.Whole[b] && theirs_match.Whole[b];
  if (ours == Fate::kDeleted || theirs == Fate::kDeleted) {
    MergeDeletedPair(merge, base, o, t, ours, theirs, words_alike);
  } else if (theirs == Fate::kUnchanged) {
    Keep(merge, MergedPair{o, t});  // every part ours, as MergeParts would find
  } else {
    Keep(merge, MergeParts(merge, o, t, base, words_alike));
  }
}

// A pair added on both sides: ours, with the lower level of the two.
MergedPair MergeAddedTwice(const Merge& merge, int32_t o, int32_t t) {
  MergedPair merged{o, t};
  merged.From[kPartLevelDE] = LowerLevel(merge.Ours[size_t(o)], merge.Theirs[size_t(t)], kPartLevelDE);
  merged.From[kPartLevelED] = LowerLevel(merge.Ours[size_t(o)], merge.Theirs[size_t(t)], kPartLevelED);
  return merged;
}

// The pairs of the side that no base pair is, in order.
std::vector<int32_t> AddedPairs(const PairMatch& match) {
  std::vector<int32_t> added;
  for (size_t i = 0; i < match.BaseOf.size(); ++i) {
    if (match.BaseOf[i] < 0) added.push_back(static_cast<int32_t>(i));
  }
  return added;
}

// The pairs added on both sides, each kept once in its place among ours;
// returns the pairs added by theirs alone, in their order.
std::vector<int32_t> MergeAddedPairs(Merge& merge, const PairMatch& ours_match, const PairMatch& theirs_match) {
  const std::vector<int32_t> ours_added = AddedPairs(ours_match);
  const std::vector<int32_t> theirs_added = AddedPairs(theirs_match);
  const std::vector<int32_t> in_ours = MatchSameWords(merge.Ours, ours_added, merge.Theirs, theirs_added);
  for (const int32_t o : ours_added) Keep(merge, MergedPair{o, -1});
  std::vector<int32_t> theirs_alone;
  for (size_t i = 0; i < theirs_added.size(); ++i) {
    if (in_ours[i] >= 0) {
      Keep(merge, MergeAddedTwice(merge, in_ours[i], theirs_added[i]));
    } else {
      theirs_alone.push_back(theirs_added[i]);
    }
  }
  return theirs_alone;
}

size_t WordLength(const PairState& pair, int part) {
  return part == kPartEsperanto ? pair.EsperantoLength : pair.GermanLength;
}

bool Unwritable(const PairState& pair, int part) {
  return part == kPartEsperanto ? pair.EsperantoUnwritable : pair.GermanUnwritable;
}

// A word of theirs that our code page cannot hold, or too long for our
// field, is a conflict: the pair keeps our word, a pair only theirs has is
// left out. False when `merged` goes.
bool FitWords(const Merge& merge, MergedPair& merged, const MergeLimits& limits,
              std::vector<MergeConflict>& conflicts) {
  for (const int part : {kPartEsperanto, kPartGerman}) {
    if (merged.From[part] != Side::kTheirs) continue;
    const PairState& theirs = merge.Theirs[size_t(merged.TheirsIndex)];
    const size_t width = part == kPartEsperanto ? limits.EsperantoWidth : limits.GermanWidth;
    ConflictKind kind = ConflictKind::kWordTooLong;
    if (Unwritable(theirs, part)) {
      kind = ConflictKind::kWordNotInCodePage;
    } else if (WordLength(theirs, part) <= width) {
      continue;
    }
    conflicts.push_back({kind, merged.OursIndex, merged.TheirsIndex, static_cast<PairPart>(part), false});
    if (merged.OursIndex < 0) return false;
    merged.From[part] = Side::kOurs;
  }
  return true;
}

// The merged table in order: ours' pairs that stay, then those theirs
// alone added; words that do not fit and pairs beyond the limit are
// conflicts.
MergeOutcome Assemble(Merge& merge, const std::vector<int32_t>& theirs_alone, const MergeLimits& limits) {
  MergeOutcome outcome;
  // Built in the place of OfOurs, whose room holds theirs too: each pair
  // that stays moves up to its place, never down.
  outcome.Pairs = std::move(merge.OfOurs);
  size_t stay = 0;
  for (size_t o = 0; o < merge.Ours.size(); ++o) {
    if (merge.Kept[o]) outcome.Pairs[stay++] = outcome.Pairs[o];
  }
  outcome.Pairs.resize(stay);
  for (const int32_t t : theirs_alone) {
    MergedPair merged{-1, t};
    std::fill(std::begin(merged.From), std::end(merged.From), Side::kTheirs);
    outcome.Pairs.push_back(merged);
  }
  std::vector<MergeConflict> fitting;
  size_t kept = 0;
  for (MergedPair& merged : outcome.Pairs) {
    if (FitWords(merge, merged, limits, fitting)) outcome.Pairs[kept++] = merged;
  }
  outcome.Pairs.resize(kept);
  // Ours' pairs come first, so what the limit leaves out are pairs of theirs.
  for (size_t i = size_t(std::max(limits.MaxPairs, 0)); i < outcome.Pairs.size(); ++i) {
    fitting.push_back({ConflictKind::kBeyondRecordLimit, outcome.Pairs[i].OursIndex, outcome.Pairs[i].TheirsIndex, kPartFlag, false});
  }
  if (outcome.Pairs.size() > size_t(std::max(limits.MaxPairs, 0))) outcome.Pairs.resize(size_t(limits.MaxPairs));
  outcome.Conflicts = std::move(merge.Conflicts);
  outcome.Conflicts.insert(outcome.Conflicts.end(), fitting.begin(), fitting.end());
  return outcome;
}

// Per pair of ours, what it becomes, with room for the pairs of theirs
// that Assemble adds.
std::vector<MergedPair> RoomForMergedPairs(size_t ours, size_t theirs) {
  std::vector<MergedPair> pairs;
  pairs.reserve(ours + theirs);
  pairs.resize(ours);
  return pairs;
}

}  // namespace

// The size the layout of PairState is for.
static_assert(sizeof(PairState) <= 32);

MergeOutcome MergePairs(const std::vector<PairState>& base, const std::vector<PairState>& ours,
                        const std::vector<PairState>& theirs, const MergeLimits& limits) {
  return MergeMatchedPairs(base, ours, theirs, MatchPairs(base, ours), MatchPairs(base, theirs), limits);
}

MergeOutcome MergeMatchedPairs(const std::vector<PairState>& base, const std::vector<PairState>& ours,
                               const std::vector<PairState>& theirs, const PairMatch& ours_match,
                               const PairMatch& theirs_match, const MergeLimits& limits) {
  Merge merge{base, ours, theirs, std::vector<bool>(ours.size(), false), RoomForMergedPairs(ours.size(), theirs.size()), {}};
  for (size_t b = 0; b < base.size(); ++b) MergeBasePair(merge, b, ours_match, theirs_match);
  const std::vector<int32_t> theirs_alone = MergeAddedPairs(merge, ours_match, theirs_match);
  return Assemble(merge, theirs_alone, limits);
}

PairState MergedState(const MergedPair& merged, const std::vector<PairState>& ours,
                      const std::vector<PairState>& theirs) {
  const auto side = [&](int part) -> const PairState& {
    return merged.From[part] == Side::kOurs ? ours[size_t(merged.OursIndex)] : theirs[size_t(merged.TheirsIndex)];
  };
  return PairStateOf(EsperantoOf(side(kPartEsperanto)), GermanOf(side(kPartGerman)), side(kPartLevelDE).LevelDE,
                     side(kPartLevelED).LevelED, side(kPartFlag).Deleted);
}
