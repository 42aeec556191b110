// A set of word pairs found by their two words, for the commands that meet
// tens of thousands of pairs: import's look for the pairs a table holds
// already, the merge's matching of one table's pairs with another's,
// dedupe's and the statistics' look for pairs stored twice.
//
// The set holds no words. Each of its entries is a number that the caller
// gives (a pair of a list, a record, a key of a queue), and the caller says
// the words of an entry when the set asks (`words_of(number)`), from
// wherever they lie: a list's buffer, a table's records, a file read again.
// A slot is eight bytes, the high half of the words' hash and the number +
// 1, so that a look-up compares words only where the hashes agree and a set
// of a full table fits in half a megabyte. Open addressing over a flat
// array, at most half full, so that probes are short and a look-up always
// ends; it grows by doubling.
#ifndef NELVAS_PAIRS_PAIR_SET_H_
#define NELVAS_PAIRS_PAIR_SET_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace pair_words_detail {

// Whether two words of the same length hold the same bytes, compared in
// line: the sets and the merge compare hundreds of thousands of words of a
// few bytes, for which a call of memcmp costs more than the comparison.
// Every load lies within the words: eight bytes at a time, the last eight
// (or four) overlapping those before.
inline bool SameBytes(const char* a, const char* b, size_t length) {
  const auto eight_at = [](const char* p) {
    uint64_t eight;
    std::memcpy(&eight, p, sizeof eight);
    return eight;
  };
  if (length >= 8) {
    for (size_t at = 0; at + 8 < length; at += 8) {
      if (eight_at(a + at) != eight_at(b + at)) return false;
    }
    return eight_at(a + length - 8) == eight_at(b + length - 8);
  }
  if (length >= 4) {
    uint32_t a_first, b_first, a_last, b_last;
    std::memcpy(&a_first, a, 4);
    std::memcpy(&b_first, b, 4);
    std::memcpy(&a_last, a + length - 4, 4);
    std::memcpy(&b_last, b + length - 4, 4);
    return a_first == b_first && a_last == b_last;
  }
  for (size_t at = 0; at < length; ++at) {
    if (a[at] != b[at]) return false;
  }
  return true;
}

inline bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

}  // namespace pair_words_detail

// The two words of a pair as they are compared: without the blanks that
// fill their fields. A key of one word leaves the other empty.
struct PairWords {
  std::string_view Esperanto;  // F1
  std::string_view German;     // F2
  bool operator==(const PairWords& other) const {
    return pair_words_detail::SameWord(Esperanto, other.Esperanto) && pair_words_detail::SameWord(German, other.German);
  }
};

namespace pair_hash_detail {

// The finishing mix of MurmurHash3: every bit of the result depends on every
// bit of `x`, so that both the slot (low bits) and the tag (high half) of a
// pair's hash spread.
inline uint64_t Mixed(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDu;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53u;
  x ^= x >> 33;
  return x;
}

// A word's hash, eight bytes at a look: words are a few bytes to a few
// dozen, and the import hashes every word of a list and of a table, for
// which a general-purpose hash of the standard library costs more than the
// rest of the look-up. Each eight bytes are one step of a chain of multiplies.
inline uint64_t WordHashStep(uint64_t hash, uint64_t eight) {
  hash = (hash ^ eight) * 0x87C37B91114253D5u;
  return hash ^ hash >> 31;
}

inline uint64_t EightAt(std::string_view word, size_t at) {
  uint64_t eight = 0;
  std::memcpy(&eight, word.data() + at, 8);
  return eight;
}

inline uint64_t WordHashStart(std::string_view word) { return 0x9E3779B97F4A7C15u ^ word.size(); }

// The steps of the word's hash from byte `at` on, and its last bytes.
inline uint64_t WordHashFrom(std::string_view word, uint64_t hash, size_t at) {
  for (; at + 8 <= word.size(); at += 8) hash = WordHashStep(hash, EightAt(word, at));
  if (at < word.size()) {
    const size_t left = word.size() - at;
    uint64_t rest = 0;
    // The last bytes as a copy of them into a zero would give them, without
    // a call to copy so few: on a little-endian machine, from the last
    // eight of a long word shifted down, or byte by byte for a short one.
    if constexpr (std::endian::native == std::endian::little) {
      if (word.size() >= 8) {
        rest = EightAt(word, word.size() - 8) >> (8 * (8 - left));
      } else {
        for (size_t i = 0; i < left; ++i) rest |= uint64_t{static_cast<uint8_t>(word[at + i])} << (8 * i);
      }
    } else {
      std::memcpy(&rest, word.data() + at, left);
    }
    hash = (hash ^ rest) * 0x4CF5AD432745937Fu;
    hash ^= hash >> 29;
  }
  return hash;
}

}  // namespace pair_hash_detail

// The hash of a pair's words, made of each word's hash without joining them,
// so that words are hashed where they lie. Always in line (a call takes the
// two words through memory), and the two words' chains side by side as far
// as both reach: called once per record of a table, the call and one chain
// after the other cost five times the hashing itself.
[[gnu::always_inline]] inline uint64_t PairWordsHash(PairWords words) {
  using namespace pair_hash_detail;
  uint64_t esperanto = WordHashStart(words.Esperanto), german = WordHashStart(words.German);
  const size_t both = std::min(words.Esperanto.size(), words.German.size()) / 8 * 8;
  for (size_t at = 0; at < both; at += 8) {
    esperanto = WordHashStep(esperanto, EightAt(words.Esperanto, at));
    german = WordHashStep(german, EightAt(words.German, at));
  }
  esperanto = WordHashFrom(words.Esperanto, esperanto, both);
  german = WordHashFrom(words.German, german, both);
  // The words' order counts: ("ab", "c") and ("c", "ab") hash apart.
  return Mixed(esperanto * 0x9E3779B97F4A7C15u + german);
}

struct PairSet {
  std::vector<uint64_t> Slots;  // 0 for a free slot, else the hash's high half and the entry's number + 1
  size_t Count = 0;             // the entries held
};

// Returned for words that the set does not hold.
constexpr uint32_t kNoPair = UINT32_MAX;

// Makes `set` empty with room for `expected` entries before it grows.
void ClearPairSet(PairSet& set, size_t expected);

// Fetches the slot of `hash` into the cache: a set of tens of thousands of
// entries outgrows it, and a caller that knows the hashes some entries
// ahead lets the look-ups find their slots there.
inline void PrefetchPairSlot(const PairSet& set, uint64_t hash) {
  if (!set.Slots.empty()) __builtin_prefetch(&set.Slots[size_t(hash) & (set.Slots.size() - 1)]);
}

namespace pair_set_detail {

constexpr uint64_t kHashHalf = ~uint64_t{0xFFFFFFFF};

inline uint32_t NumberIn(uint64_t slot) { return static_cast<uint32_t>(slot & 0xFFFFFFFF) - 1; }

// The slot that holds `words`, or the free one where they would go.
template <typename WordsOf>
size_t SlotOf(const PairSet& set, PairWords words, uint64_t hash, WordsOf&& words_of) {
  const size_t mask = set.Slots.size() - 1;
  for (size_t slot = size_t(hash) & mask;; slot = (slot + 1) & mask) {
    const uint64_t entry = set.Slots[slot];
    if (entry == 0) return slot;
    if ((entry & kHashHalf) == (hash & kHashHalf) && words_of(NumberIn(entry)) == words) return slot;
  }
}

// Twice the slots, each entry in its new place: its hash comes again from its words.
template <typename WordsOf>
void Grow(PairSet& set, WordsOf&& words_of) {
  std::vector<uint64_t> old;
  old.swap(set.Slots);
  set.Slots.assign(old.size() * 2, 0);
  const size_t mask = set.Slots.size() - 1;
  for (const uint64_t entry : old) {
    if (entry == 0) continue;
    size_t slot = size_t(PairWordsHash(words_of(NumberIn(entry)))) & mask;
    while (set.Slots[slot] != 0) slot = (slot + 1) & mask;
    set.Slots[slot] = entry;
  }
}

}  // namespace pair_set_detail

// The number of the entry whose words are `words` (their hash `hash`), or
// kNoPair when the set holds none.
template <typename WordsOf>
uint32_t FindInPairSet(const PairSet& set, PairWords words, uint64_t hash, WordsOf&& words_of) {
  if (set.Slots.empty()) return kNoPair;
  const uint64_t entry = set.Slots[pair_set_detail::SlotOf(set, words, hash, words_of)];
  return entry == 0 ? kNoPair : pair_set_detail::NumberIn(entry);
}

// Adds entry `number` (below kNoPair) with `words`, unless the set holds
// an entry of the same words: the number of that one is returned then,
// and `number` itself when it was added.
template <typename WordsOf>
uint32_t AddToPairSet(PairSet& set, PairWords words, uint64_t hash, uint32_t number, WordsOf&& words_of) {
  if (set.Slots.empty()) ClearPairSet(set, 0);
  uint64_t& entry = set.Slots[pair_set_detail::SlotOf(set, words, hash, words_of)];
  if (entry != 0) return pair_set_detail::NumberIn(entry);
  entry = (hash & pair_set_detail::kHashHalf) | (uint64_t{number} + 1);
  if (2 * ++set.Count > set.Slots.size()) pair_set_detail::Grow(set, words_of);
  return number;
}

#endif  // NELVAS_PAIRS_PAIR_SET_H_
