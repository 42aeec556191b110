// Aspell's pipe protocol, as editors speak it: one `aspell -a` process per
// language, kept open for every word of the table.
//
// Each line we send is "^" and an entry's text (the "^" keeps a line that
// begins with one of aspell's command characters a text to check); aspell
// checks it word by word and answers with one line per word it does not
// know ("& word count offset: suggestion, ..." or "# word offset" when it
// has no suggestion) and an empty line. In terse mode ("!", sent first) it
// says nothing about the words it knows.
//
// The text goes in UTF-8 with --encoding=utf-8: aspell-eo keeps its words in
// ISO 8859-3 and converts, but without the option aspell reads the
// encoding of the locale, and in the C locale "ĉevalo" is cut to "evalo".
// The x-system ("cxevalo") and our "^c" form it does not know at all.
#ifndef NELVAS_TOOL_LANGUAGE_ASPELL_PIPE_H_
#define NELVAS_TOOL_LANGUAGE_ASPELL_PIPE_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A language that aspell checks, and where its dictionary comes from.
struct SpellingLanguage {
  const char* Code;     // aspell's --lang, and the language's mark in spell's output
  const char* Name;     // for messages
  const char* Package;  // the Debian package of the dictionary
};

constexpr SpellingLanguage kEsperantoSpelling = {"eo", "Esperanto", "aspell-eo"};
constexpr SpellingLanguage kGermanSpelling = {"de", "German", "aspell-de"};
constexpr size_t kMostSuggestions = 5;  // suggestions kept per unknown word

// One text of the table to check: a word or several ("der Hund").
struct SpellingEntry {
  int32_t Record;    // the record it comes from
  std::string Text;  // UTF-8, the Esperanto letters as they are
};

// A word that the dictionary does not know.
struct Misspelling {
  int32_t Record;                        // the record of the entry that holds it
  std::string Word;                      // as aspell found it in the entry, UTF-8
  std::vector<std::string> Suggestions;  // aspell's best, at most kMostSuggestions
};

// One aspell process checking one language's entries.
struct SpellChecker {
  const SpellingLanguage* Language = nullptr;
  pid_t Process = -1;       // the aspell process, -1 when none runs
  int ToAspell = -1;        // our end of its standard input
  int FromAspell = -1;      // our end of its standard output (its errors among them)
  std::string Outgoing;     // every line to send
  size_t Sent = 0;          // how much of Outgoing aspell has taken
  std::string Incoming;     // what aspell answered after its first line
  std::string Failure;      // why it cannot check, for a message; empty while it can
  bool AspellMissing = false;  // the failure is that no aspell is on PATH
};

constexpr const char* kAspellPackage = "aspell";  // the Debian package of aspell itself

// Starts aspell for `language` and reads its first line, which tells
// whether the dictionary is there. False, with checker.Failure naming the
// Debian package to install, when aspell or the dictionary is missing
// (AspellMissing tells the first).
bool StartSpellChecker(SpellChecker& checker, const SpellingLanguage& language);
// Sends each checker's entries (entries[i] to checkers[i]) and collects
// the answers in its Incoming, all checkers at once: each language's aspell
// works while the others do. Then the processes end. A checker that ended
// early leaves its answers short, which ReadAnswers tells.
void CheckEntries(std::vector<SpellChecker*>& checkers, const std::vector<const std::vector<SpellingEntry>*>& entries);
// Ends a checker that will not be used, without its answers.
void StopSpellChecker(SpellChecker& checker);

// The lines that ask for `entries`, terse mode first.
std::string LinesAsking(const std::vector<SpellingEntry>& entries);
// The unknown words in aspell's answers to LinesAsking(entries), in the
// order of the entries and of the words in each. False when the answers
// end before every entry has its own.
bool ReadAnswers(std::string_view answers, const std::vector<SpellingEntry>& entries,
                 std::vector<Misspelling>& misspellings);

#endif  // NELVAS_TOOL_LANGUAGE_ASPELL_PIPE_H_
