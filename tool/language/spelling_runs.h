// spell's work with aspell, spread over the processors: each language's
// distinct texts go to finding aspells (`aspell -a`, tool/language/
// aspell_pipe.h says what they are asked) while they are still being
// collected, a line of many texts to the one with the fewest waiting; the
// first starts before any text is collected, another while lines wait,
// up to the language's share of the processors. Each unknown
// word, once, goes to a suggesting aspell as soon as it is found, while
// the finding goes on: a few words at a time to whichever has room, and
// another aspell starts while every one is busy, up to one a processor
// for each language, so that the suggestions, the slow part, keep every
// processor busy to the end. A small table's texts are asked in one go,
// suggestions and all, in pieces as well: there a second aspell's start
// would cost more than the few repeated words' suggestions. Every aspell
// is a bounded helper (speech/helper_run.h).
#ifndef NELVAS_TOOL_LANGUAGE_SPELLING_RUNS_H_
#define NELVAS_TOOL_LANGUAGE_SPELLING_RUNS_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tool/language/aspell_pipe.h"

// One language's texts, and what aspell said of them.
struct LanguageSpelling {
  const SpellingLanguage* Language;                    // its dictionary and package
  std::vector<std::string> Texts;                      // the distinct texts to check, UTF-8
  std::vector<std::vector<std::string>> UnknownWords;  // of each text, in their order
  std::vector<std::string> DistinctUnknown;            // each unknown word once
  std::vector<std::vector<std::string>> Suggestions;   // of each of DistinctUnknown
  bool AskedInOneGo;                                   // a small table: its suggestions came with the finding
  std::string Failure;                                 // why it could not be checked; empty while it could
  bool AspellMissing;                                  // the failure is that no aspell is on PATH
};

// Gives the languages more of their texts (appends to their Texts, each
// distinct text once); false once every text is given.
using TextCollector = std::function<bool()>;

// Finds the unknown words of every language's texts as `collect` gives
// them (at most `most_texts` a language), the finding aspells checking
// the first while the others are collected, and the suggestions for them.
// False when a language could not be checked: its Failure says why (each
// language's, once). False as well, with every language failed, when a
// signal to our process ended the work.
bool SpellEveryLanguage(std::vector<LanguageSpelling*>& languages, size_t most_texts, const TextCollector& collect);

#endif  // NELVAS_TOOL_LANGUAGE_SPELLING_RUNS_H_
