#include "pairs/pair_set.h"

#include <cstring>

namespace {

// The finishing mix of MurmurHash3: every bit of the result depends on every
// bit of `x`, so that both the slot (low bits) and the tag (high half) of a
// pair's hash spread.
uint64_t Mixed(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDu;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53u;
  x ^= x >> 33;
  return x;
}

// A word's hash, eight bytes at a look: words are a few bytes to a few dozen,
// and the import hashes every word of a list and of a table, for which a
// general-purpose hash of the standard library costs more than the rest of
// the look-up.
uint64_t WordHash(std::string_view word) {
  uint64_t hash = 0x9E3779B97F4A7C15u ^ word.size();
  size_t at = 0;
  for (; at + 8 <= word.size(); at += 8) {
    uint64_t eight = 0;
    std::memcpy(&eight, word.data() + at, 8);
    hash = (hash ^ eight) * 0x87C37B91114253D5u;
    hash ^= hash >> 31;
  }
  if (at < word.size()) {
    uint64_t rest = 0;
    std::memcpy(&rest, word.data() + at, word.size() - at);
    hash = (hash ^ rest) * 0x4CF5AD432745937Fu;
    hash ^= hash >> 29;
  }
  return hash;
}

}  // namespace

uint64_t PairWordsHash(PairWords words) {
  // The words' order counts: ("ab", "c") and ("c", "ab") hash apart.
  return Mixed(WordHash(words.Esperanto) * 0x9E3779B97F4A7C15u + WordHash(words.German));
}

void ClearPairSet(PairSet& set, size_t expected) {
  size_t slots = 16;
  while (slots < 2 * expected) slots *= 2;
  set.Slots.assign(slots, 0);
  set.Count = 0;
}
