// The rules by which two copies of one word table, changed apart from a
// common ancestor, are joined pair by pair: what git's merge driver
// (nelvas-table merge) decides before it writes anything, and the trainer
// when its table is replaced under a running session
// (shell/table_replacement.h).
//
// A pair is known by its words, not by its record number, because delete,
// pack and dedupe move records while a drill on the other machine changes
// levels in place. A pair that keeps one of its two words and changes the
// other counts as that pair edited (see MatchPairs in merge/pair_matching.h).
//
// Per pair of the ancestor (the base), each side left it unchanged,
// changed it, or deleted it (removed the record, or flagged it "*"):
//
//   OURS \ THEIRS  unchanged        changed              deleted
//   unchanged      kept             theirs               deleted as theirs
//   changed        ours             merged part by part  conflict: ours kept
//   deleted        deleted as ours  conflict: deleted    deleted
//
// A word of theirs that does not fit our field, or that holds a letter our
// code page cannot hold, is a conflict too: our word stays, or a pair only
// theirs has is left out; it is never cut nor written as other letters.
//
// Merged part by part: a word or a level changed on one side only takes
// that side's value; a level changed on both sides to different values
// takes the lower one (a word asked again costs less than a word skipped);
// a word changed on both sides to different words is a conflict, and ours
// stays. Pairs added on either side are kept, ours in their place among
// ours, then theirs at the end; the same pair added on both sides is kept
// once, with the lower level in each direction.
//
// The rules are pure: they see the pairs, not the files, so that the case
// table of the tests reads like the rules.
#ifndef NELVAS_MERGE_PAIR_MERGE_H_
#define NELVAS_MERGE_PAIR_MERGE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One pair of a table as the merge sees it: its words as stored (without
// the blanks that fill their fields), its levels and its deletion flag.
// The words lie in the table's image (or in the words kept of it), which
// outlives the merge; each is held as its start and length, which
// EsperantoOf and GermanOf give as a view. So a pair takes 32 bytes rather
// than 48: the merge holds one for every record of three full tables.
// A side in another code page than ours has its words brought into ours
// (ConvertMergeWords in merge/merge_tables.h); a word that ours cannot hold
// is marked, and taking it is a conflict.
struct PairState {
  const char* EsperantoStart;  // F1
  const char* GermanStart;     // F2
  int LevelDE;                 // F12 as the trainer reads it; -1 when it holds no number
  int LevelED;                 // F21 likewise
  uint16_t EsperantoLength;    // a field holds at most 255 bytes
  uint16_t GermanLength;
  bool Deleted;                // the record is flagged "*"
  bool EsperantoUnwritable = false;  // F1 holds a letter that our code page cannot hold
  bool GermanUnwritable = false;     // F2 likewise
};

// The pair of these words (each of at most 65,535 bytes), levels and flag.
inline PairState PairStateOf(std::string_view esperanto, std::string_view german, int level_de, int level_ed,
                             bool deleted) {
  return {esperanto.data(), german.data(), level_de, level_ed, static_cast<uint16_t>(esperanto.size()),
          static_cast<uint16_t>(german.size()), deleted, false, false};
}

inline std::string_view EsperantoOf(const PairState& pair) { return {pair.EsperantoStart, pair.EsperantoLength}; }
inline std::string_view GermanOf(const PairState& pair) { return {pair.GermanStart, pair.GermanLength}; }

// The parts of a pair that the merge takes from one side or the other.
enum PairPart { kPartEsperanto, kPartGerman, kPartLevelDE, kPartLevelED, kPartFlag, kPairParts };

enum class Side : uint8_t { kOurs, kTheirs };

// One pair of the merged table.
struct MergedPair {
  int32_t OursIndex = -1;    // the pair in ours (index from 0), -1 when ours lacks it
  int32_t TheirsIndex = -1;  // the pair in theirs, -1 when only ours gives it
  Side From[kPairParts] = {Side::kOurs, Side::kOurs, Side::kOurs, Side::kOurs, Side::kOurs};  // whose each part is
};

enum class ConflictKind {
  kWordsEditedApart,     // the same word changed on both sides to different words
  kDeletedAndChanged,    // deleted on one side, changed on the other
  kWordTooLong,          // their word does not fit our field
  kWordNotInCodePage,    // their word holds a letter that our code page cannot hold
  kBeyondRecordLimit,    // the merged table would hold more pairs than a word table may
};

// A conflict: the merge kept our side of it.
struct MergeConflict {
  ConflictKind Kind;
  int32_t OursIndex;    // the pair in ours, -1 when ours lacks it
  int32_t TheirsIndex;  // the pair in theirs, -1 when theirs lacks it
  PairPart Part;        // the word concerned (kWordsEditedApart, kWordTooLong, kWordNotInCodePage)
  bool DeletedInOurs;   // kDeletedAndChanged: ours deleted the pair (else theirs did)
};

// What the merged table may hold.
struct MergeLimits {
  size_t EsperantoWidth;  // the width of our F1: a longer word of theirs does not fit
  size_t GermanWidth;     // the width of our F2
  int32_t MaxPairs;       // the most records of the merged table
};

struct MergeOutcome {
  std::vector<MergedPair> Pairs;          // the merged table, in order
  // In the order of the base's pairs, then the words too long and the
  // pairs beyond the limit in the merged table's order.
  std::vector<MergeConflict> Conflicts;
};

// Joins `ours` and `theirs`, both descended from `base`, by the rules above.
MergeOutcome MergePairs(const std::vector<PairState>& base, const std::vector<PairState>& ours,
                        const std::vector<PairState>& theirs, const MergeLimits& limits);

struct PairMatch;  // merge/pair_matching.h

// The same, each side's pairs matched with the base's already
// (MatchPairs): the two matchings share nothing but what they read, so a
// caller with processors to spare finds them side by side.
MergeOutcome MergeMatchedPairs(const std::vector<PairState>& base, const std::vector<PairState>& ours,
                               const std::vector<PairState>& theirs, const PairMatch& ours_match,
                               const PairMatch& theirs_match, const MergeLimits& limits);

// The pair that `merged` stands for, each part from its side.
PairState MergedState(const MergedPair& merged, const std::vector<PairState>& ours,
                      const std::vector<PairState>& theirs);

#endif  // NELVAS_MERGE_PAIR_MERGE_H_
