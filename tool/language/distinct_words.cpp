#include "tool/language/distinct_words.h"

#include <functional>

namespace {

constexpr uint64_t kLowerHalf = 0xFFFFFFFFu;

uint64_t HashOf(std::string_view word) { return std::hash<std::string_view>{}(word); }

// Puts word `number` in the first free slot from its hash's.
void Place(DistinctWords& words, uint64_t hash, size_t number) {
  const size_t mask = words.Slots.size() - 1;
  size_t slot = hash & mask;
  while (words.Slots[slot] != 0) slot = (slot + 1) & mask;
  words.Slots[slot] = (hash & ~kLowerHalf) | (number + 1);
}

// At most half full, so that a free slot is never far: twice the slots
// when the next word would fill more.
void MakeRoom(DistinctWords& words) {
  if (2 * (words.Words.size() + 1) <= words.Slots.size()) return;
  words.Slots.assign(2 * words.Slots.size(), 0);
  for (size_t number = 0; number < words.Words.size(); ++number) Place(words, HashOf(words.Words[number]), number);
}

}  // namespace

void BeginDistinctWords(DistinctWords& words, size_t most) {
  size_t slots = 16;
  while (slots < 2 * most) slots *= 2;
  words.Slots.assign(slots, 0);
  words.Words.clear();
  words.Words.reserve(most);
}

size_t NumberOfWord(DistinctWords& words, std::string_view word, bool& added) {
  MakeRoom(words);
  const uint64_t hash = HashOf(word);
  const size_t mask = words.Slots.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t held = words.Slots[slot];
    if (held == 0) break;
    const size_t number = static_cast<size_t>(held & kLowerHalf) - 1;
    if ((held & ~kLowerHalf) == (hash & ~kLowerHalf) && words.Words[number] == word) {
      added = false;
      return number;
    }
  }
  const size_t number = words.Words.size();
  Place(words, hash, number);
  words.Words.push_back(word);
  added = true;
  return number;
}
