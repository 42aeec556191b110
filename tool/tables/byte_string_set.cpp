/*
 * Keeps distinct byte strings in a hash table with linear probing. Adding and looking up both go
 * through SlotOf, which stops at the string's own slot or at the first empty one. The slot count
 * is a power of two and at most half the slots stay taken, so each probe ends.
 */
#include "tool/tables/byte_string_set.h"

#include <algorithm>
#include <functional>

namespace {

std::string_view StringAt(const ByteStringSet& set, size_t number) {
  return std::string_view(set.Bytes).substr(set.Starts[number], set.Starts[number + 1] - set.Starts[number]);
}

// The slot that holds `text`, or the empty one where it would go.
size_t SlotOf(const ByteStringSet& set, std::string_view text, uint64_t hash) {
  const size_t mask = set.Slots.size() - 1;
  // The low bits of the hash choose the slot, the high half is compared before any string bytes
  // are read.
  const uint64_t tag = hash & ~uint64_t{0xFFFFFFFF};
  for (size_t slot = size_t(hash) & mask;; slot = (slot + 1) & mask) {
    const uint64_t entry = set.Slots[slot];
    if (entry == 0) return slot;
    if ((entry & ~uint64_t{0xFFFFFFFF}) == tag && StringAt(set, (entry & 0xFFFFFFFF) - 1) == text) return slot;
  }
}

// Twice the slots once half of them are taken, each string in its new place.
void Grow(ByteStringSet& set) {
  std::vector<uint64_t> old;
  old.swap(set.Slots);
  set.Slots.assign(old.size() * 2, 0);
  for (const uint64_t entry : old) {
    if (entry == 0) continue;
    const std::string_view text = StringAt(set, (entry & 0xFFFFFFFF) - 1);
    // A slot keeps only the high half of its hash, so the new place needs the hash computed again.
    // Callers must therefore pass ByteStringHash of the same text.
    set.Slots[SlotOf(set, text, ByteStringHash(text))] = entry;
  }
}

}  // namespace

void ClearByteStringSet(ByteStringSet& set, size_t expected, size_t expected_bytes) {
  size_t slots = 16;
  while (slots < 2 * expected) slots *= 2;
  set.Bytes.clear();
  set.Bytes.reserve(expected_bytes);
  set.Starts.assign(1, 0);
  set.Starts.reserve(expected + 1);
  set.Slots.assign(slots, 0);
}

uint64_t ByteStringHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

void PrefetchByteStringSlot(const ByteStringSet& set, uint64_t hash) {
  if (!set.Slots.empty()) __builtin_prefetch(&set.Slots[size_t(hash) & (set.Slots.size() - 1)]);
}

size_t AddHashedToByteStringSet(ByteStringSet& set, std::string_view text, uint64_t hash, bool& added) {
  if (set.Slots.empty()) ClearByteStringSet(set, 0);
  size_t slot = SlotOf(set, text, hash);
  added = set.Slots[slot] == 0;
  if (!added) return (set.Slots[slot] & 0xFFFFFFFF) - 1;
  const size_t number = ByteStringSetSize(set);
  set.Bytes += text;
  set.Starts.push_back(static_cast<uint32_t>(set.Bytes.size()));
  // Number + 1 keeps the entry of string 0 from looking like an empty slot.
  set.Slots[slot] = (hash & ~uint64_t{0xFFFFFFFF}) | (number + 1);
  // With 16 slots the ninth string makes 18 > 16 and doubles them to 32.
  if (2 * (number + 1) > set.Slots.size()) Grow(set);
  return number;
}

bool ByteStringSetHoldsHashed(const ByteStringSet& set, std::string_view text, uint64_t hash) {
  return !set.Slots.empty() && set.Slots[SlotOf(set, text, hash)] != 0;
}

void WordPairKey(std::string_view first, std::string_view second, std::string& key) {
  // Sized once and filled in place: cheaper than appending piece by piece.
  key.resize(2 + first.size() + second.size());
  // The length goes in low byte first: "ab", "c" gives 2, 0, "abc", while "a", "bc" gives 1, 0,
  // "abc".
  key[0] = static_cast<char>(first.size() & 0xFF);
  key[1] = static_cast<char>((first.size() >> 8) & 0xFF);
  std::copy(second.begin(), second.end(), std::copy(first.begin(), first.end(), key.begin() + 2));
}
