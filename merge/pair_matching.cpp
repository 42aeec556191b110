#include "merge/pair_matching.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "pairs/pair_set.h"

namespace {

// Per pair, whether it is found (taken) already: a byte each rather than
// a bit, since the matching reads all of them for a full table several
// times, and a walk over bytes is several times quicker than one over bits.
using Marks = std::vector<uint8_t>;

// What pairs are looked up by: both words, or one of them (the other
// empty), as the set of pairs compares them (pairs/pair_set.h).
using KeyOf = PairWords (*)(const PairState&);

PairWords BothWords(const PairState& pair) { return {EsperantoOf(pair), GermanOf(pair)}; }
PairWords EsperantoWord(const PairState& pair) { return {EsperantoOf(pair), {}}; }
PairWords GermanWord(const PairState& pair) { return {{}, GermanOf(pair)}; }

// Pairs waiting to be found, by key, each key's in table order: a set of
// the keys (pairs/pair_set.h) whose entries are the keys' numbers, the
// first waiting pair of each key, and per waiting pair the next one of the
// same key. A pair taken by another key's queue (Taken) is passed over
// when its turn comes, so that one pair can wait in several queues. Flat,
// without a node per pair: the queues of a full table are built and
// searched for every merge.
struct PairQueues {
  const std::vector<PairState>* Pairs = nullptr;  // the pairs the queues hold
  KeyOf Key = nullptr;                            // what they are queued by
  PairSet Keys;                                   // the keys, by number
  std::vector<int32_t> Heads;                     // per key: the entry of its first waiting pair
  std::vector<int32_t> Waiting;                   // the pairs queued (indices into Pairs), in table order
  std::vector<int32_t> Next;                      // per entry of Waiting: the entry of the next pair of its key, -1 at the end
};

// The key of key number `number`: that of any pair in its queue, the head's.
struct QueuedKey {
  const PairQueues& Queues;  // whose keys the set's entries number
  PairWords operator()(uint32_t number) const {
    return Queues.Key((*Queues.Pairs)[size_t(Queues.Waiting[size_t(Queues.Heads[number])])]);
  }
};

// Queues of the pairs `waiting` (indices, in table order). Only they are
// visited: the queues are built when a few pairs are left to find among
// a full table.
PairQueues QueuePairs(const std::vector<PairState>& pairs, std::vector<int32_t> waiting, KeyOf key_of) {
  PairQueues queues;
  queues.Pairs = &pairs;
  queues.Key = key_of;
  ClearPairSet(queues.Keys, waiting.size());
  queues.Waiting = std::move(waiting);
  queues.Next.assign(queues.Waiting.size(), -1);
  for (size_t entry = queues.Waiting.size(); entry-- > 0;) {  // from the end, so that each queue ends up in table order
    const PairWords key = key_of(pairs[size_t(queues.Waiting[entry])]);
    // A new key's head is in place before it is added: the set may ask for its words.
    const auto candidate = static_cast<uint32_t>(queues.Heads.size());
    queues.Heads.push_back(static_cast<int32_t>(entry));
    const uint32_t number = AddToPairSet(queues.Keys, key, PairWordsHash(key), candidate, QueuedKey{queues});
    if (number == candidate) continue;
    queues.Heads.pop_back();
    queues.Next[entry] = queues.Heads[number];
    queues.Heads[number] = static_cast<int32_t>(entry);
  }
  return queues;
}

// The pairs not taken yet, in order.
std::vector<int32_t> FreePairs(const Marks& taken) {
  std::vector<int32_t> free;
  for (size_t i = 0; i < taken.size(); ++i) {
    if (!taken[i]) free.push_back(static_cast<int32_t>(i));
  }
  return free;
}

// The first pair of `key` not taken yet, now taken; -1 when none is left.
int32_t TakeFirst(PairQueues& queues, const PairWords& key, Marks& taken) {
  const uint32_t number = FindInPairSet(queues.Keys, key, PairWordsHash(key), QueuedKey{queues});
  if (number == kNoPair) return -1;
  int32_t& head = queues.Heads[number];
  // A key whose pairs are all taken keeps its head at its last pair, whose
  // words the set of keys still asks for.
  int32_t entry = head;
  while (entry >= 0 && taken[size_t(queues.Waiting[size_t(entry)])]) entry = queues.Next[size_t(entry)];
  if (entry < 0) return -1;
  const int32_t index = queues.Waiting[size_t(entry)];
  taken[size_t(index)] = 1;
  if (queues.Next[size_t(entry)] >= 0) head = queues.Next[size_t(entry)];
  return index;
}

// How far after its place a pair is looked for before the search over the
// whole base: a run of removed records up to this long is crossed without
// building the queues.
constexpr int64_t kNearPairs = 256;
// Pairs not found near their place in a row, after which the queues are
// built at once: a longer run of removed records would cost kNearPairs
// comparisons for every pair after it.
constexpr int kMissesBeforeQueues = 32;

// The base pair at the place of a side pair when its words fit, or the
// first free one of the same key up to kNearPairs after it (with `near`):
// the base pair after the one that the side's previous pair was found as,
// since the records of the two tables run side by side between removed
// and added ones. -1 when none is found there.
int32_t PairNearPlace(const std::vector<PairState>& base, const PairWords& key, KeyOf key_of, int64_t place,
                      bool near, const Marks& taken) {
  const int64_t last = std::min<int64_t>(static_cast<int64_t>(base.size()) - 1, place + (near ? kNearPairs : 0));
  for (int64_t b = std::max<int64_t>(place, 0); b <= last; ++b) {
    if (!taken[size_t(b)] && key_of(base[size_t(b)]) == key) return static_cast<int32_t>(b);
  }
  return -1;
}

// The state of one step of the matching.
struct KeyMatching {
  const std::vector<PairState>& Base;
  KeyOf Key;
  PairMatch& Match;
  Marks Taken;                  // per base pair: found already
  PairQueues Queues;            // the free base pairs by key, built when first needed
  std::vector<size_t> Waiting;  // side pairs not found near their place, looked up at the end
};

void Found(KeyMatching& matching, size_t s, int32_t b) {
  matching.Taken[size_t(b)] = 1;
  matching.Match.BaseOf[s] = b;
  matching.Match.SideOf[size_t(b)] = static_cast<int32_t>(s);
}

void BuildQueues(KeyMatching& matching) {
  if (matching.Queues.Pairs == nullptr) matching.Queues = QueuePairs(matching.Base, FreePairs(matching.Taken), matching.Key);
}

// Looks up side pair `s` in the queues; false when the base has no free pair of its key.
bool LookUp(KeyMatching& matching, const std::vector<PairState>& side, size_t s) {
  BuildQueues(matching);
  const int32_t b = TakeFirst(matching.Queues, matching.Key(side[s]), matching.Taken);
  if (b >= 0) Found(matching, s, b);
  return b >= 0;
}

// One step of the matching: each pair of the side not yet matched takes
// the free base pair of the same key in its place or near it, or else the
// first free one anywhere. Most pairs are found in place, and the queues
// for the search are built only when the pairs not found there call for it.
void MatchByKey(const std::vector<PairState>& base, const std::vector<PairState>& side, KeyOf key_of,
                PairMatch& match) {
  KeyMatching matching{base, key_of, match, Marks(base.size()), {}, {}};
  for (size_t b = 0; b < base.size(); ++b) matching.Taken[b] = match.SideOf[b] >= 0 ? 1 : 0;
  int64_t shift = 0;  // base index minus side index of the last pair found
  int misses = 0;     // pairs in a row not found near their place
  for (size_t s = 0; s < side.size(); ++s) {
    if (match.BaseOf[s] < 0) {
      const bool searching = matching.Queues.Pairs != nullptr;
      const int32_t b = PairNearPlace(base, key_of(side[s]), key_of, static_cast<int64_t>(s) + shift, !searching,
                                      matching.Taken);
      if (b >= 0) {
        Found(matching, s, b);
      } else if (searching) {
        LookUp(matching, side, s);
      } else {
        matching.Waiting.push_back(s);
        if (++misses > kMissesBeforeQueues) BuildQueues(matching);
      }
    }
    if (match.BaseOf[s] >= 0) {
      shift = int64_t{match.BaseOf[s]} - static_cast<int64_t>(s);
      misses = 0;
    }
  }
  for (const size_t s : matching.Waiting) {
    if (match.BaseOf[s] < 0) LookUp(matching, side, s);
  }
}

}  // namespace

PairMatch MatchPairs(const std::vector<PairState>& base, const std::vector<PairState>& side) {
  PairMatch match{std::vector<int32_t>(base.size(), -1), std::vector<int32_t>(side.size(), -1), {}};
  MatchByKey(base, side, BothWords, match);
  match.Whole.resize(base.size());
  for (size_t b = 0; b < base.size(); ++b) match.Whole[b] = match.SideOf[b] >= 0;
  MatchByKey(base, side, EsperantoWord, match);  // the German word edited
  MatchByKey(base, side, GermanWord, match);     // the Esperanto word edited
  return match;
}

std::vector<int32_t> MatchSameWords(const std::vector<PairState>& earlier, const std::vector<int32_t>& earlier_candidates,
                                    const std::vector<PairState>& later, const std::vector<int32_t>& later_candidates) {
  PairQueues queues = QueuePairs(earlier, earlier_candidates, BothWords);
  Marks taken(earlier.size(), 0);
  std::vector<int32_t> same;
  same.reserve(later_candidates.size());
  for (const int32_t i : later_candidates) same.push_back(TakeFirst(queues, BothWords(later[size_t(i)]), taken));
  return same;
}
