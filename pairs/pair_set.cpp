#include "pairs/pair_set.h"

#include <functional>

uint64_t PairWordsHash(PairWords words) {
  const std::hash<std::string_view> hash;
  const uint64_t esperanto = hash(words.Esperanto);
  return (esperanto ^ (esperanto >> 29)) * 0x9E3779B97F4A7C15u + hash(words.German);
}

void ClearPairSet(PairSet& set, size_t expected) {
  size_t slots = 16;
  while (slots < 2 * expected) slots *= 2;
  set.Slots.assign(slots, 0);
  set.Count = 0;
}
