// nelvas-table spell: every word of a table held against aspell's
// Esperanto and German dictionaries.
#include <algorithm>
#include <cstdio>

#include "pairs/word_pairs.h"
#include "speech/word_text.h"
#include "text/code_pages.h"
#include "tool/command_line.h"
#include "tool/language/aspell_pipe.h"
#include "tool/tables/table_access.h"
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

// One language of the check: its dictionary, the table's texts in it, and
// what the dictionary did not know.
struct LanguageCheck {
  const SpellingLanguage* Language;                // its dictionary and package
  const char* Field;                               // the table field of its words
  std::string (*ForDictionary)(std::string_view);  // a stored word as aspell reads it
  std::vector<SpellingEntry> Entries;              // the table's non-empty words, by record
  std::vector<Misspelling> Unknown;                // the words the dictionary did not know
  SpellChecker Checker;                            // the aspell process that checks them
};

// The non-empty words of `check`'s field, record by record.
void CollectEntries(TableImage& image, LanguageCheck& check) {
  for (int32_t k = 1; k <= image.RecordCount; ++k) {
    LoadImageRecord(image, k);
    // In the program's form first, whatever the table's code page.
    const std::string word = StoredAsProgramForm(image.Fields.WordCodePage, StoredWord(image, check.Field));
    std::string text = check.ForDictionary(word);
    if (!text.empty()) check.Entries.push_back(SpellingEntry{k, std::move(text)});
  }
}

// Without aspell no language can be checked: one message names every
// package to install.
void ReportAspellMissing(const std::vector<LanguageCheck>& checks) {
  std::string packages = kAspellPackage;
  for (size_t i = 0; i < checks.size(); ++i) {
    packages += (i + 1 == checks.size() ? " and " : ", ");
    packages += checks[i].Language->Package;
  }
  ReportError(std::string("aspell is not installed: install the Debian packages ") + packages);
}

// Starts every language's aspell; false when one is missing, after every
// missing one has been named.
bool StartCheckers(std::vector<LanguageCheck>& checks) {
  bool started = true;
  for (LanguageCheck& check : checks) {
    if (StartSpellChecker(check.Checker, *check.Language)) continue;
    started = false;
    if (check.Checker.AspellMissing) {
      ReportAspellMissing(checks);
      break;
    }
    ReportError(check.Checker.Failure);
  }
  if (!started) {
    for (LanguageCheck& check : checks) StopSpellChecker(check.Checker);
  }
  return started;
}

bool RunCheckers(std::vector<LanguageCheck>& checks) {
  std::vector<SpellChecker*> checkers;
  std::vector<const std::vector<SpellingEntry>*> entries;
  for (LanguageCheck& check : checks) {
    checkers.push_back(&check.Checker);
    entries.push_back(&check.Entries);
  }
  CheckEntries(checkers, entries);
  bool answered = true;
  for (LanguageCheck& check : checks) {
    if (!ReadAnswers(check.Checker.Incoming, check.Entries, check.Unknown)) {
      ReportError(std::string("aspell ended before it had checked every ") + check.Language->Name + " word");
      answered = false;
    }
  }
  return answered;
}

// One line per unknown word, by record, the Esperanto word of a record first.
int PrintUnknown(const std::vector<LanguageCheck>& checks) {
  std::vector<std::pair<const Misspelling*, const char*>> lines;
  for (const LanguageCheck& check : checks) {
    for (const Misspelling& unknown : check.Unknown) lines.emplace_back(&unknown, check.Language->Code);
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
  if (!only_de) checks.push_back({&kEsperantoSpelling, kEsperantoField, EsperantoAsUtf8, {}, {}, {}});
  if (!only_eo) checks.push_back({&kGermanSpelling, kGermanField, GermanAsUtf8, {}, {}, {}});
  TableImage image{};
  if (const int refused = ReadTableForLooking(parsed.Operands[0], "check the spelling of", image)) return refused;
  for (LanguageCheck& check : checks) CollectEntries(image, check);
  if (!StartCheckers(checks)) return kExitFileError;
  if (!RunCheckers(checks)) return kExitFileError;
  const int unknown = PrintUnknown(checks);
  if (std::fflush(stdout) != 0) {
    ReportError("cannot write to standard output");
    return kExitFileError;
  }
  return unknown == 0 ? kExitSuccess : kExitIncomplete;
}
