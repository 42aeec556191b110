// Each distinct word of a table numbered once, looked up by its bytes.
//
// spell holds every word of a table against the dictionaries once, and a
// table of 65,535 pairs holds some 130,000 words, nearly all different: a
// map of nodes costs an allocation and several cache misses a word, which
// made its lookups most of spell's own time. Here a word costs one look at
// a flat array of its hash and number (and at the word itself when the
// hash agrees).
#ifndef NELVAS_TOOL_LANGUAGE_DISTINCT_WORDS_H_
#define NELVAS_TOOL_LANGUAGE_DISTINCT_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct DistinctWords {
  std::vector<uint64_t> Slots;          // a hash's upper half and its word's number + 1; 0 is free
  std::vector<std::string_view> Words;  // each distinct word in the order first seen, as the caller holds it
};

// Makes `words` empty, with room for `most` words.
void BeginDistinctWords(DistinctWords& words, size_t most);
// The number of `word` (from 0, in the order first seen); `added` tells
// whether it is new. The word's bytes must stay where they are while
// `words` is used. More than `most` words fit, at the cost of a rehash.
size_t NumberOfWord(DistinctWords& words, std::string_view word, bool& added);

#endif  // NELVAS_TOOL_LANGUAGE_DISTINCT_WORDS_H_
