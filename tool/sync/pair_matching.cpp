#include "tool/sync/pair_matching.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// What pairs are looked up by: both words, or one of them (the other empty).
struct WordsKey {
  std::string_view Esperanto;  // F1, or empty when only the German word counts
  std::string_view German;     // F2, or empty when only the Esperanto word counts
  bool operator==(const WordsKey& other) const { return Esperanto == other.Esperanto && German == other.German; }
};

using KeyOf = WordsKey (*)(const PairState&);

WordsKey BothWords(const PairState& pair) { return {pair.Esperanto, pair.German}; }
WordsKey EsperantoWord(const PairState& pair) { return {pair.Esperanto, {}}; }
WordsKey GermanWord(const PairState& pair) { return {{}, pair.German}; }

size_t HashOf(const WordsKey& key) {
  const std::hash<std::string_view> hash;
  return hash(key.Esperanto) * 1000003u ^ hash(key.German);
}

// One key's place in the queues' table. Its hash is kept beside the head,
// so that a probe passing other keys reads no pair.
struct QueueSlot {
  int32_t Head = -1;  // the first waiting pair of the key, -1 when the slot is free
  size_t Hash = 0;    // the key's hash
};

// Pairs waiting to be found, by key, each key's in table order: a table
// of open addressing whose slots hold the first waiting pair of a key,
// and per pair the next one of the same key. A pair taken by another
// key's queue (Taken) is passed over when its turn comes, so that one pair
// can wait in several queues. Flat, without a node per pair: the queues of
// a full table are built and searched for every merge.
struct PairQueues {
  const std::vector<PairState>* Pairs = nullptr;  // the pairs the queues hold
  KeyOf Key = nullptr;                            // what they are queued by
  std::vector<QueueSlot> Slots;                   // the table of keys
  std::vector<int32_t> Next;                      // per pair: the next one of its key, -1 at the end
};

// The slot of `key`: the one holding its head, or the free one where its
// head belongs.
size_t SlotOf(const PairQueues& queues, const WordsKey& key, size_t hash) {
  const size_t mask = queues.Slots.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const QueueSlot& place = queues.Slots[slot];
    if (place.Head < 0) return slot;
    if (place.Hash == hash && queues.Key((*queues.Pairs)[size_t(place.Head)]) == key) return slot;
  }
}

// Queues of the pairs whose `waiting` entry is true.
PairQueues QueuePairs(const std::vector<PairState>& pairs, const std::vector<bool>& waiting, KeyOf key_of) {
  PairQueues queues{&pairs, key_of};
  const auto waiting_count = static_cast<size_t>(std::count(waiting.begin(), waiting.end(), true));
  size_t slots = 16;
  while (slots < 2 * waiting_count) slots *= 2;  // at most half full: short probes
  queues.Slots.assign(slots, QueueSlot{});
  queues.Next.assign(pairs.size(), -1);
  for (size_t i = pairs.size(); i-- > 0;) {  // from the end, so that each queue ends up in table order
    if (!waiting[i]) continue;
    const WordsKey key = key_of(pairs[i]);
    const size_t hash = HashOf(key);
    QueueSlot& place = queues.Slots[SlotOf(queues, key, hash)];
    queues.Next[i] = place.Head;
    place = {static_cast<int32_t>(i), hash};
  }
  return queues;
}

// The first pair of `key` not taken yet, now taken; -1 when none is left.
int32_t TakeFirst(PairQueues& queues, const WordsKey& key, std::vector<bool>& taken) {
  int32_t& head = queues.Slots[SlotOf(queues, key, HashOf(key))].Head;
  // A key whose pairs are all taken keeps its slot, pointing at its last
  // pair, so that the probes of other keys still pass it.
  int32_t index = head;
  while (index >= 0 && taken[size_t(index)]) index = queues.Next[size_t(index)];
  if (index < 0) return -1;
  taken[size_t(index)] = true;
  if (queues.Next[size_t(index)] >= 0) head = queues.Next[size_t(index)];
  return index;
}

std::vector<bool> FreePairs(const std::vector<bool>& taken) {
  std::vector<bool> free(taken.size());
  for (size_t i = 0; i < taken.size(); ++i) free[i] = !taken[i];
  return free;
}

// The base pair at the place of side pair `s` when its words fit: the one
// that follows the base pair of the side's pair before it, as the records
// of the two tables run side by side between removed and added ones. -1
// when that one is taken or does not fit.
int32_t PairInPlace(const std::vector<PairState>& base, const WordsKey& key, KeyOf key_of, int64_t place,
                    const std::vector<bool>& taken) {
  if (place < 0 || place >= static_cast<int64_t>(base.size()) || taken[size_t(place)]) return -1;
  return key_of(base[size_t(place)]) == key ? static_cast<int32_t>(place) : -1;
}

// One step of the matching: each pair of the side not yet matched takes
// the free base pair of the same key in its place, or else the first free
// one. Most pairs are found in place, without a search.
void MatchByKey(const std::vector<PairState>& base, const std::vector<PairState>& side, KeyOf key_of,
                PairMatch& match) {
  std::vector<bool> taken(base.size());
  for (size_t b = 0; b < base.size(); ++b) taken[b] = match.SideOf[b] >= 0;
  PairQueues queues;  // built at the first pair not found in place, of the base pairs free then
  int64_t shift = 0;  // base index minus side index of the last pair found
  for (size_t s = 0; s < side.size(); ++s) {
    if (match.BaseOf[s] >= 0) {
      shift = int64_t{match.BaseOf[s]} - static_cast<int64_t>(s);
      continue;
    }
    const WordsKey key = key_of(side[s]);
    int32_t b = PairInPlace(base, key, key_of, static_cast<int64_t>(s) + shift, taken);
    if (b >= 0) {
      taken[size_t(b)] = true;
    } else {
      if (queues.Pairs == nullptr) queues = QueuePairs(base, FreePairs(taken), key_of);
      if ((b = TakeFirst(queues, key, taken)) < 0) continue;
    }
    shift = int64_t{b} - static_cast<int64_t>(s);
    match.BaseOf[s] = b;
    match.SideOf[size_t(b)] = static_cast<int32_t>(s);
  }
}

}  // namespace

PairMatch MatchPairs(const std::vector<PairState>& base, const std::vector<PairState>& side) {
  PairMatch match{std::vector<int32_t>(base.size(), -1), std::vector<int32_t>(side.size(), -1)};
  MatchByKey(base, side, BothWords, match);
  MatchByKey(base, side, EsperantoWord, match);  // the German word edited
  MatchByKey(base, side, GermanWord, match);     // the Esperanto word edited
  return match;
}

std::vector<int32_t> MatchSameWords(const std::vector<PairState>& earlier, const std::vector<bool>& earlier_candidates,
                                    const std::vector<PairState>& later, const std::vector<bool>& later_candidates) {
  PairQueues queues = QueuePairs(earlier, earlier_candidates, BothWords);
  std::vector<bool> taken(earlier.size(), false);
  std::vector<int32_t> same(later.size(), -1);
  for (size_t i = 0; i < later.size(); ++i) {
    if (later_candidates[i]) same[i] = TakeFirst(queues, BothWords(later[i]), taken);
  }
  return same;
}
