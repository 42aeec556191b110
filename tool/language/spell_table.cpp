// nelvas-table spell: every word of a table held against aspell's
// Esperanto and German dictionaries.
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "pairs/word_pairs.h"
#include "speech/word_text.h"
#include "text/code_pages.h"
#include "tool/command_line.h"
#include "tool/language/aspell_pipe.h"
#include "tool/language/distinct_words.h"
#include "tool/language/spelling_runs.h"
#include "tool/access/table_access.h"
#include "tool/tool_commands.h"

namespace {

constexpr const char* kSpellHelp =
    "Usage: nelvas-table spell FILE [--eo|--de]\n"
    "Checks every word of the word table FILE against aspell's dictionaries,\n"
    "the Esperanto words with aspell-eo and the German ones with aspell-de\n"
    "(with --eo or --de one language alone). An entry of several words (\"der\n"
    "Hund\") is checked word by word. One line per word that the dictionary does\n"
    "not know, separated by tabs: the record number, the language (eo or de),\n"
    "the word and up to five suggestions, the Esperanto letters in UTF-8.\n"
    "FILE is only read, also while a trainer drills it.\n"
    "Exit codes: 0 every word known, 1 some unknown, 2 wrong command line,\n"
    "3 FILE unreadable or aspell or a dictionary missing (the message names the\n"
    "Debian package to install).\n";

// A word that the dictionary does not know, and where.
struct Misspelling {
  int32_t Record;                        // the record of the entry that holds it
  std::string Word;                      // as aspell found it in the entry, UTF-8
  std::vector<std::string> Suggestions;  // aspell's best, at most kMostSuggestions
};

constexpr size_t kNoText = static_cast<size_t>(-1);  // a word that makes no text to check

// One language of the check: its dictionary, the table's texts in it, and
// what the dictionary did not know.
struct LanguageCheck {
  const char* Field;                               // the table field of its words
  std::string (*ForDictionary)(std::string_view);  // a stored word as aspell reads it
  LanguageSpelling Spelling;                       // its distinct texts, and what aspell said of them
  std::vector<std::pair<int32_t, size_t>> Entries;  // each non-empty word: its record and text
  std::vector<Misspelling> Unknown;                // the words the dictionary did not know
  DistinctWords StoredWords;                       // the distinct stored words so far, views into the table
  std::vector<size_t> TextOfWord;                  // of each of StoredWords, its text or kNoText
};

// The records collected at a time, between two looks at the aspells
// that check the texts collected before.
constexpr int32_t kRecordsAtATime = 4096;

// The table's words, collected a few thousand records at a time.
struct EntryCollection {
  const TableImage* Image;             // the table
  std::vector<LanguageCheck>* Checks;  // each language's words and texts so far
  int32_t NextRecord;                  // the first record not collected yet
};

void BeginCollecting(const TableImage& image, LanguageCheck& check) {
  const size_t records = static_cast<size_t>(std::max(image.RecordCount, 0));
  BeginDistinctWords(check.StoredWords, records);
  check.TextOfWord.reserve(records);
  check.Entries.reserve(records);
}

// The non-empty words of `check`'s field in records [first, end), each
// distinct text once among the texts to check: a learner's table repeats
// many. Words are told apart by their stored bytes, which make the same
// text each time, so that each is converted only once.
void CollectEntries(const TableImage& image, LanguageCheck& check, int32_t first, int32_t end) {
  const int field = FieldIndex(image.Handle, check.Field);
  std::string program;  // the word in the program's form, whatever the table's code page
  for (int32_t k = first; k < end; ++k) {
    const std::string_view stored = StoredWordAt(image, k, field);
    if (stored.empty()) continue;
    bool added = false;
    const size_t word = NumberOfWord(check.StoredWords, stored, added);
    if (added) {
      StoredAsProgramForm(image.Handle.WordCodePage, stored, program);
      std::string text = check.ForDictionary(program);
      check.TextOfWord.push_back(text.empty() ? kNoText : check.Spelling.Texts.size());
      if (!text.empty()) check.Spelling.Texts.push_back(std::move(text));
    }
    if (check.TextOfWord[word] != kNoText) check.Entries.emplace_back(k, check.TextOfWord[word]);
  }
}

// Collects the next records' words of every language; false once every
// record is collected.
bool CollectMore(EntryCollection& collection) {
  const TableImage& image = *collection.Image;
  const int32_t first = collection.NextRecord;
  const int32_t end = first + std::min(kRecordsAtATime, image.RecordCount + 1 - first);
  for (LanguageCheck& check : *collection.Checks) CollectEntries(image, check, first, end);
  collection.NextRecord = end;
  return end <= image.RecordCount;
}

// The unknown words of every entry, each with the suggestions for it.
void CollectUnknown(LanguageCheck& check) {
  const LanguageSpelling& spelling = check.Spelling;
  std::unordered_map<std::string_view, size_t> word_numbers;
  for (size_t i = 0; i < spelling.DistinctUnknown.size(); ++i) word_numbers.emplace(spelling.DistinctUnknown[i], i);
  for (const auto& [record, text] : check.Entries) {
    for (const std::string& word : spelling.UnknownWords[text]) {
      check.Unknown.push_back(Misspelling{record, word, spelling.Suggestions[word_numbers.at(word)]});
    }
  }
}

// Without aspell no language can be checked: one message names every
// package to install.
void ReportAspellMissing(const std::vector<LanguageCheck>& checks) {
  std::string packages = kAspellPackage;
  for (size_t i = 0; i < checks.size(); ++i) {
    packages += (i + 1 == checks.size() ? " and " : ", ");
    packages += checks[i].Spelling.Language->Package;
  }
  ReportError(std::string("aspell is not installed: install the Debian packages ") + packages);
}

// Collects and checks every language's words, the checking begun while
// the rest is collected; false, after each failure has been told once,
// when one could not be checked.
bool RunCheckers(const TableImage& image, std::vector<LanguageCheck>& checks) {
  std::vector<LanguageSpelling*> spellings;
  for (LanguageCheck& check : checks) {
    BeginCollecting(image, check);
    spellings.push_back(&check.Spelling);
  }
  EntryCollection collection{&image, &checks, 1};
  const size_t most_texts = static_cast<size_t>(std::max(image.RecordCount, 0));
  if (SpellEveryLanguage(spellings, most_texts, [&collection] { return CollectMore(collection); })) {
    for (LanguageCheck& check : checks) CollectUnknown(check);
    return true;
  }
  for (const LanguageCheck& check : checks) {
    if (check.Spelling.AspellMissing) {
      ReportAspellMissing(checks);
      return false;
    }
  }
  for (const LanguageCheck& check : checks) {
    if (!check.Spelling.Failure.empty()) ReportError(check.Spelling.Failure);
  }
  return false;
}

// One line per unknown word, by record, the Esperanto word of a record first.
int PrintUnknown(const std::vector<LanguageCheck>& checks) {
  std::vector<std::pair<const Misspelling*, const char*>> lines;
  for (const LanguageCheck& check : checks) {
    for (const Misspelling& unknown : check.Unknown) lines.emplace_back(&unknown, check.Spelling.Language->Code);
  }
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first->Record < b.first->Record; });
  std::string out;
  for (const auto& [unknown, code] : lines) {
    out += std::to_string(unknown->Record) + "\t" + code + "\t" + unknown->Word;
    for (const std::string& suggestion : unknown->Suggestions) out += "\t" + suggestion;
    out += "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return static_cast<int>(lines.size());
}

}  // namespace

int RunSpell(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed =
      ReadCommandLine(arguments, {"spell", kSpellHelp, {{"eo", false}, {"de", false}}, 1, "give FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  const bool only_eo = HasOption(parsed, "eo"), only_de = HasOption(parsed, "de");
  if (only_eo && only_de) return ReportUsageError("spell", "give --eo or --de, not both");
  std::vector<LanguageCheck> checks;
  if (!only_de) checks.push_back({kEsperantoField, EsperantoAsUtf8, {&kEsperantoSpelling, {}, {}, {}, {}, false, {}, false}, {}, {}, {}, {}});
  if (!only_eo) checks.push_back({kGermanField, GermanAsUtf8, {&kGermanSpelling, {}, {}, {}, {}, false, {}, false}, {}, {}, {}, {}});
  TableImage image{};
  if (const int refused = ReadTableForLooking(parsed.Operands[0], "check the spelling of", image)) return refused;
  if (!RunCheckers(image, checks)) return kExitFileError;
  const int unknown = PrintUnknown(checks);
  if (std::fflush(stdout) != 0) {
    ReportError("cannot write to standard output");
    return kExitFileError;
  }
  return unknown == 0 ? kExitSuccess : kExitIncomplete;
}
