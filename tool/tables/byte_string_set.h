// A set of byte strings for finding the pairs stored twice among tens of
// thousands: the strings lie one after another in one buffer and the slots
// are a flat array, so that a look-up touches two places instead of a
// chain of nodes, and building or dropping the set allocates a few times
// instead of once per string.
#ifndef NELVAS_TOOL_TABLES_BYTE_STRING_SET_H_
#define NELVAS_TOOL_TABLES_BYTE_STRING_SET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ByteStringSet {
  std::string Bytes;              // the strings, one after another
  std::vector<uint32_t> Starts;   // per string: where it starts in Bytes; one more entry for the end
  std::vector<uint64_t> Slots;    // 0 for an empty slot, else the string's hash (high half) and number + 1
};

// Makes `set` empty, with room for about `expected` strings of
// `expected_bytes` in all before it grows (room that is only reserved:
// memory is touched as the strings come).
void ClearByteStringSet(ByteStringSet& set, size_t expected, size_t expected_bytes = 0);

// The number (from 0, in the order of adding) of `text`, whose hash is
// `hash` (ByteStringHash), in `set`, adding it when it is new; `added`
// says which. For adding many strings the hash of each comes first, with
// its slot fetched into the cache ahead (PrefetchByteStringSlot): a set of
// tens of thousands of strings outgrows the cache, and a look-up would
// else wait for memory every time.
uint64_t ByteStringHash(std::string_view text);
void PrefetchByteStringSlot(const ByteStringSet& set, uint64_t hash);
size_t AddHashedToByteStringSet(ByteStringSet& set, std::string_view text, uint64_t hash, bool& added);

// Whether `set` holds `text`, whose hash is `hash`.
bool ByteStringSetHoldsHashed(const ByteStringSet& set, std::string_view text, uint64_t hash);

// The key of a word pair for such a set: the length of the first word
// before the two words, so that no two pairs share a key. Built into
// `key`, which keeps its buffer from pair to pair.
void WordPairKey(std::string_view first, std::string_view second, std::string& key);

// How many strings `set` holds.
inline size_t ByteStringSetSize(const ByteStringSet& set) { return set.Starts.empty() ? 0 : set.Starts.size() - 1; }

#endif  // NELVAS_TOOL_TABLES_BYTE_STRING_SET_H_
