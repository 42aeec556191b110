// spell's work with aspell, spread over the processors: each language's
// distinct texts are cut into pieces, one `aspell -a` a piece, all at once
// (tool/language/aspell_pipe.h says what they are asked). Each unknown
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

// Finds the unknown words of every language's texts, and then the
// suggestions for them. False when a language could not be checked: its
// Failure says why (each language's, once). False as well, with every
// language failed, when a signal to our process ended the work.
bool SpellEveryLanguage(std::vector<LanguageSpelling*>& languages);

#endif  // NELVAS_TOOL_LANGUAGE_SPELLING_RUNS_H_
