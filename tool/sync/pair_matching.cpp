#include "tool/sync/pair_matching.h"

#include <functional>
#include <string_view>
#include <unordered_map>

namespace {

// What pairs are looked up by: both words, or one of them (the other empty).
struct WordsKey {
  std::string_view Esperanto;  // F1, or empty when only the German word counts
  std::string_view German;     // F2, or empty when only the Esperanto word counts
  bool operator==(const WordsKey& other) const { return Esperanto == other.Esperanto && German == other.German; }
};

struct WordsKeyHash {
  size_t operator()(const WordsKey& key) const {
    const std::hash<std::string_view> hash;
    return hash(key.Esperanto) * 1000003u ^ hash(key.German);
  }
};

// Pairs waiting to be found, by key, each key's in table order. A pair
// taken by another key's queue (Taken) is passed over when its turn comes,
// so that one pair can wait in several queues.
struct PairQueues {
  std::unordered_map<WordsKey, int32_t, WordsKeyHash> Head;  // the first pair of each key not yet passed
  std::vector<int32_t> Next;                                 // per pair: the next one of its key, -1 at the end
};

using KeyOf = WordsKey (*)(const PairState&);

WordsKey BothWords(const PairState& pair) { return {pair.Esperanto, pair.German}; }
WordsKey EsperantoWord(const PairState& pair) { return {pair.Esperanto, {}}; }
WordsKey GermanWord(const PairState& pair) { return {{}, pair.German}; }

// Queues of the pairs whose `waiting` entry is true.
PairQueues QueuePairs(const std::vector<PairState>& pairs, const std::vector<bool>& waiting, KeyOf key_of) {
  PairQueues queues;
  queues.Head.reserve(pairs.size());
  queues.Next.assign(pairs.size(), -1);
  for (size_t i = pairs.size(); i-- > 0;) {  // from the end, so that each queue ends up in table order
    if (!waiting[i]) continue;
    const auto [place, fresh] = queues.Head.try_emplace(key_of(pairs[i]), static_cast<int32_t>(i));
    if (!fresh) {
      queues.Next[i] = place->second;
      place->second = static_cast<int32_t>(i);
    }
  }
  return queues;
}

// The first pair of `key` not taken yet, now taken; -1 when none is left.
int32_t TakeFirst(PairQueues& queues, const WordsKey& key, std::vector<bool>& taken) {
  const auto place = queues.Head.find(key);
  if (place == queues.Head.end()) return -1;
  int32_t index = place->second;
  while (index >= 0 && taken[size_t(index)]) index = queues.Next[size_t(index)];
  if (index < 0) {
    place->second = -1;
    return -1;
  }
  taken[size_t(index)] = true;
  place->second = queues.Next[size_t(index)];
  return index;
}

// One step of the matching: each pair of the side not yet matched takes
// the first free base pair of the same key.
void MatchByKey(const std::vector<PairState>& base, const std::vector<PairState>& side, KeyOf key_of,
                PairMatch& match) {
  std::vector<bool> base_free(base.size());
  for (size_t b = 0; b < base.size(); ++b) base_free[b] = match.SideOf[b] < 0;
  PairQueues queues = QueuePairs(base, base_free, key_of);
  std::vector<bool> taken(base.size(), false);
  for (size_t s = 0; s < side.size(); ++s) {
    if (match.BaseOf[s] >= 0) continue;
    const int32_t b = TakeFirst(queues, key_of(side[s]), taken);
    if (b < 0) continue;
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
