#include "tool/language/spelling_runs.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_set>

#include "speech/helper_run.h"

namespace {

// Less than this many texts are not worth another aspell: one starts in
// a few milliseconds and checks some hundred thousand words a second.
constexpr size_t kLeastTextsPerPiece = 1024;
// A table of up to this many texts a language (as the caller counts them
// before collecting: its records) is asked in one go, in pieces of at
// least kLeastTextsPerPieceInOneGo.
constexpr size_t kMostTextsInOneGo = 2048;
constexpr size_t kLeastTextsPerPieceInOneGo = 256;
// The lines a finding aspell holds before another starts beside it: the
// texts come far quicker than one aspell checks them, unless the table
// holds few distinct texts, which one aspell checks alone.
constexpr size_t kLinesAhead = 4;
// The words a suggesting aspell holds at a time: while it answers one, the
// next waits in its pipe, so that it never waits for us; and no more, so
// that at the end no aspell still has a queue while another has nothing.
// A word takes it about a millisecond.
constexpr size_t kWordsAhead = 2;
// The time limits of one aspell: far more than the largest table takes
// (about a second; the suggestions for 65,535 unknown words on one
// processor, about forty), and a time without a byte moved that a working
// aspell never reaches.
constexpr int kAspellSeconds = 300;
constexpr int kAspellQuietSeconds = 30;
// What aspell may write: a line of a few bytes per unknown word, up to a
// few hundred with its suggestions, whatever it is asked; more is no answer.
constexpr size_t kMostBytesPerFindingByte = 4;
constexpr size_t kMostBytesPerWord = 4096;
constexpr size_t kLeastOutputBound = 1 << 20;

// What an aspell is asked.
enum class Asking {
  kFinding,     // which words of many texts a line it does not know
  kSuggesting,  // what it suggests for an unknown word, one a line
  kInOneGo,     // a text a line, its unknown words with their suggestions
};

// A line that an aspell was asked and has not answered yet.
struct AskedLine {
  size_t First;  // its first text, or its word (an index into DistinctUnknown)
  size_t Count;  // how many texts it holds; 1 for a word
};

// One aspell, and what it was asked.
struct Asker {
  LanguageSpelling* Language;        // whose texts or words it is asked about
  Asking Kind;                       // the question
  HelperRun Run;                     // the aspell
  std::deque<AskedLine> Unanswered;  // the lines it has not answered yet, the oldest first
  size_t ReadUpTo;                   // how far its output is read; 0 while its first line is not
  bool EndedEarly;                   // it ended while it was still to be asked more
};

// A language's work while its aspells run.
struct LanguageWork {
  LanguageSpelling* Spelling;             // its texts, and what aspell said of them so far
  std::vector<Asker*> Finders;            // the aspells that find its unknown words (or check in one go)
  std::vector<Asker*> Suggesters;         // those that suggest for them
  std::unordered_set<std::string> Found;  // each unknown word found so far
  size_t NextWord;                        // the first of DistinctUnknown that no aspell was asked about
  size_t MostSuggesters;                  // how many suggesting aspells it may have
  bool Failed;                            // one of its aspells failed: it gets no more work
  size_t MostFinders;                     // how many finding aspells it may have
  size_t NextText;                        // the first of its Texts that no aspell was asked about
  bool AllTextsAsked;                     // every text is collected and asked about
};

// Every aspell of every language.
struct SpellingWork {
  std::vector<std::unique_ptr<Asker>> Askers;  // in the order they started
  std::deque<LanguageWork> Languages;          // each language's, in the order given
  const TextCollector* Collect;                // gives more texts
  bool Collecting;                             // it has more to give
};

size_t Processors() {
  cpu_set_t usable;
  if (sched_getaffinity(0, sizeof usable, &usable) == 0) return std::max(1, CPU_COUNT(&usable));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<size_t>(online) : 1;
}

// The processors for `count` of the `total` things of every language:
// a share as large as theirs, at least one.
size_t ShareOf(size_t count, size_t total) {
  return total == 0 ? 1 : std::max<size_t>(1, Processors() * count / total);
}

// How many pieces `count` things make on `share` processors: none smaller
// than `least`, at least one (which also tells a missing dictionary when
// there is nothing to check).
size_t PiecesFor(size_t count, size_t least, size_t share) {
  return std::max<size_t>(1, std::min(share, count / least));
}

HelperRun RunOf(std::vector<std::string> command, std::string input, size_t most_output) {
  return HelperRun{std::move(command), std::move(input),
                   LimitsOfHelper(kAspellSeconds, kAspellQuietSeconds, most_output),
                   {}, {}, {}, 0, HelperTrouble::kNone};
}

Asker& AddAsker(SpellingWork& work, LanguageWork& language, Asking kind, HelperRun run) {
  work.Askers.push_back(std::make_unique<Asker>(Asker{language.Spelling, kind, std::move(run), {}, 0, false}));
  Asker& asker = *work.Askers.back();
  (kind == Asking::kSuggesting ? language.Suggesters : language.Finders).push_back(&asker);
  return asker;
}

// A finding aspell of a language, given lines as the texts come. The
// first starts at once, before any text is collected (and tells a missing
// dictionary when there is none); the others as the lines wait.
Asker& AddFinder(SpellingWork& work, LanguageWork& language) {
  Asker& finder = AddAsker(work, language, Asking::kFinding,
                           RunOf(FindingCommand(*language.Spelling->Language), FirstAskingLine(), kLeastOutputBound));
  finder.Run.InputOpen = true;
  return finder;
}

// The finding aspell with the fewest lines waiting; none when every one has ended.
Asker* FinderWithFewestLines(const LanguageWork& language) {
  Asker* least = nullptr;
  for (Asker* finder : language.Finders) {
    if (finder->Run.Finished) continue;
    if (least == nullptr || finder->Unanswered.size() < least->Unanswered.size()) least = finder;
  }
  return least;
}

// Where the next line goes: to the finding aspell with the fewest lines,
// or to a new one while those hold kLinesAhead each and the language may
// have more. None when every one has ended.
Asker* FinderForLine(SpellingWork& work, LanguageWork& language, std::vector<HelperRun*>& runs) {
  Asker* least = FinderWithFewestLines(language);
  if (least == nullptr || least->Unanswered.size() < kLinesAhead || language.Finders.size() >= language.MostFinders) {
    return least;
  }
  Asker& added = AddFinder(work, language);
  runs.push_back(&added.Run);
  return &added;
}

// Hands the texts collected so far to the finding aspells, kTextsPerLine
// a line (the last line shorter, once every text is collected), and tells
// them the end then.
void AskForFinding(SpellingWork& work, LanguageWork& language, bool all_collected, std::vector<HelperRun*>& runs) {
  LanguageSpelling& spelling = *language.Spelling;
  spelling.UnknownWords.resize(spelling.Texts.size());
  for (;;) {
    const size_t left = spelling.Texts.size() - language.NextText;
    if (left == 0 || (left < kTextsPerLine && !all_collected)) break;
    Asker* finder = FinderForLine(work, language, runs);
    if (finder == nullptr) return;  // every one has ended: the language fails
    const size_t count = std::min(kTextsPerLine, left), before = finder->Run.Input.size();
    AppendFindingLine(finder->Run.Input, spelling.Texts.data() + language.NextText, count);
    finder->Run.Limits.MostOutputBytes += (finder->Run.Input.size() - before) * kMostBytesPerFindingByte;
    finder->Unanswered.push_back({language.NextText, count});
    language.NextText += count;
  }
  if (!all_collected) return;
  language.AllTextsAsked = true;
  for (Asker* finder : language.Finders) finder->Run.InputOpen = false;
}

// A small table's: each text on a line of its own, with suggestions, which
// spares a second aspell's start.
void AddOneGoCheckers(SpellingWork& work, LanguageWork& language, size_t share) {
  const std::vector<std::string>& texts = language.Spelling->Texts;
  const size_t pieces = PiecesFor(texts.size(), kLeastTextsPerPieceInOneGo, share);
  for (size_t piece = 0; piece < pieces; ++piece) {
    const size_t first = texts.size() * piece / pieces, last = texts.size() * (piece + 1) / pieces;
    std::string lines = FirstAskingLine();
    std::deque<AskedLine> asked;
    for (size_t text = first; text < last; ++text) {
      AppendSuggestingLine(lines, texts[text]);
      asked.push_back({text, 1});
    }
    const size_t bound = std::max(kLeastOutputBound, (last - first) * kMostBytesPerWord);
    AddAsker(work, language, Asking::kInOneGo,
             RunOf(SuggestingCommand(*language.Spelling->Language), std::move(lines), bound))
        .Unanswered = std::move(asked);
  }
}

// A word found unknown: the first time, it waits for its suggestions.
void NoteUnknownWord(LanguageWork& language, const std::string& word, std::vector<std::string> suggestions = {}) {
  if (!language.Found.insert(word).second) return;
  language.Spelling->DistinctUnknown.push_back(word);
  language.Spelling->Suggestions.push_back(std::move(suggestions));
}

void ReadAnswer(LanguageWork& language, const Asker& asker, const AskedLine& line, std::string_view answer) {
  LanguageSpelling& spelling = *language.Spelling;
  switch (asker.Kind) {
    case Asking::kFinding:
      ReadFoundWordsOfLine(answer, spelling.Texts.data() + line.First, line.Count,
                           spelling.UnknownWords.data() + line.First);
      for (size_t text = line.First; text < line.First + line.Count; ++text) {
        for (const std::string& word : spelling.UnknownWords[text]) NoteUnknownWord(language, word);
      }
      break;
    case Asking::kSuggesting:
      spelling.Suggestions[line.First] = ReadSuggestionsOfWord(answer, spelling.DistinctUnknown[line.First]);
      break;
    case Asking::kInOneGo: {
      std::vector<std::string>& words = spelling.UnknownWords[line.First];
      std::vector<std::vector<std::string>> suggestions;
      ReadCheckedText(answer, words, suggestions);
      for (size_t w = 0; w < words.size(); ++w) NoteUnknownWord(language, words[w], std::move(suggestions[w]));
      break;
    }
  }
}

// Reads the answers that an aspell has written whole since the last look.
// An aspell without its first line could not load the dictionary: its
// language fails.
void ReadNewAnswers(LanguageWork& language, Asker& asker) {
  const std::string& output = asker.Run.Output;
  size_t at = asker.ReadUpTo;
  if (at == 0) {
    if (!FirstAnswer(output, at)) return;
    if (!BeginsWithBanner(output)) {
      language.Failed = true;
      return;
    }
  }
  std::string_view answer;
  while (!asker.Unanswered.empty() && NextAnswer(output, at, answer)) {
    ReadAnswer(language, asker, asker.Unanswered.front(), answer);
    asker.Unanswered.pop_front();
  }
  asker.ReadUpTo = at;
}

// The suggesting aspell with the fewest words, of those with room for one
// more; none when every one is full.
Asker* SuggesterWithRoom(const LanguageWork& language) {
  Asker* least = nullptr;
  for (Asker* suggester : language.Suggesters) {
    if (suggester->Run.Finished || suggester->Unanswered.size() >= kWordsAhead) continue;
    if (least == nullptr || suggester->Unanswered.size() < least->Unanswered.size()) least = suggester;
  }
  return least;
}

Asker& AddSuggester(SpellingWork& work, LanguageWork& language, std::vector<HelperRun*>& runs) {
  Asker& suggester = AddAsker(work, language, Asking::kSuggesting,
                              RunOf(SuggestingCommand(*language.Spelling->Language), FirstAskingLine(),
                                    kLeastOutputBound));
  suggester.Run.InputOpen = true;
  runs.push_back(&suggester.Run);
  return suggester;
}

// Hands the unknown words found so far to the suggesting aspells, each as
// it has room; another aspell starts while every one is full, up to the
// language's most.
void AskForSuggestions(SpellingWork& work, LanguageWork& language, std::vector<HelperRun*>& runs) {
  const std::vector<std::string>& words = language.Spelling->DistinctUnknown;
  while (language.NextWord < words.size()) {
    Asker* suggester = SuggesterWithRoom(language);
    if (suggester == nullptr) {
      if (language.Suggesters.size() >= language.MostSuggesters) return;
      suggester = &AddSuggester(work, language, runs);
    }
    AppendSuggestingLine(suggester->Run.Input, words[language.NextWord]);
    suggester->Unanswered.push_back({language.NextWord, 1});
    suggester->Run.Limits.MostOutputBytes += kMostBytesPerWord;
    ++language.NextWord;
  }
}

bool EveryFinderAnswered(const LanguageWork& language) {
  if (!language.AllTextsAsked) return false;
  for (const Asker* finder : language.Finders) {
    if (!finder->Unanswered.empty()) return false;
  }
  return true;
}

// An aspell that ended before it answered every line, or while it was to
// be asked more, fails its language: the words it would have been given
// would have no suggestions.
bool AnyEndedEarly(const std::vector<Asker*>& askers) {
  bool any = false;
  for (Asker* asker : askers) {
    if (!asker->Run.Finished) continue;
    asker->EndedEarly = asker->EndedEarly || asker->Run.InputOpen;
    any = any || asker->EndedEarly || !asker->Unanswered.empty();
  }
  return any;
}

void CloseSuggesters(LanguageWork& language) {
  for (Asker* suggester : language.Suggesters) suggester->Run.InputOpen = false;
}

// A language that failed gets no more work: its aspells are told the end.
void CloseEveryInput(LanguageWork& language) {
  for (Asker* finder : language.Finders) finder->Run.InputOpen = false;
  CloseSuggesters(language);
}

// The turn of spell between two rounds of its aspells: more texts
// collected and handed on, the answers read, the words found handed on,
// and the suggesting aspells told the end once no more words can come.
// True while texts are still to be collected.
bool Feed(SpellingWork& work, std::vector<HelperRun*>& runs) {
  if (work.Collecting) work.Collecting = (*work.Collect)();
  for (LanguageWork& language : work.Languages) {
    if (!language.Spelling->AskedInOneGo && !language.Failed) AskForFinding(work, language, !work.Collecting, runs);
    for (Asker* finder : language.Finders) ReadNewAnswers(language, *finder);
    for (Asker* suggester : language.Suggesters) ReadNewAnswers(language, *suggester);
    language.Failed = language.Failed || AnyEndedEarly(language.Finders) || AnyEndedEarly(language.Suggesters);
    // Words checked in one go came with their suggestions.
    if (language.Spelling->AskedInOneGo) language.NextWord = language.Spelling->DistinctUnknown.size();
    if (!language.Failed) AskForSuggestions(work, language, runs);
    const bool all_asked = language.NextWord == language.Spelling->DistinctUnknown.size();
    if (language.Failed) {
      CloseEveryInput(language);
    } else if (all_asked && EveryFinderAnswered(language)) {
      CloseSuggesters(language);
    }
  }
  return work.Collecting;
}

// Why an aspell gave no answers, or "" when it did.
std::string FailureOf(const Asker& asker) {
  const HelperRun& run = asker.Run;
  const SpellingLanguage& language = *asker.Language->Language;
  if (run.Trouble == HelperTrouble::kNotStarted) {
    return run.StartError == ENOENT ? std::string("aspell is not installed: install the Debian packages ") +
                                          kAspellPackage + " and " + language.Package
                                    : std::string("aspell could not be started: ") + std::strerror(run.StartError);
  }
  if (run.Trouble != HelperTrouble::kNone && run.Trouble != HelperTrouble::kFailed) {
    return DescribeTrouble(run, kAspellProgram);
  }
  if (!BeginsWithBanner(run.Output)) {
    const std::string said = FirstLineOf(run.Errors.empty() ? run.Output : run.Errors);
    return std::string("aspell has no ") + language.Name + " dictionary (it says: " +
           (said.empty() ? "nothing" : said) + "): install the Debian package " + language.Package;
  }
  if (run.Trouble == HelperTrouble::kFailed) return DescribeTrouble(run, kAspellProgram);
  if (!asker.Unanswered.empty() || asker.EndedEarly) {
    return std::string("aspell ended before it had checked every ") + language.Name + " word";
  }
  return "";
}

// Each language's first failure, in the order its aspells started. False
// when any language failed.
bool NoteFailures(SpellingWork& work, bool whole) {
  for (const auto& asker : work.Askers) {
    LanguageSpelling& language = *asker->Language;
    if (!language.Failure.empty()) continue;
    language.Failure = whole ? FailureOf(*asker) : std::string("aspell was stopped with our process");
    language.AspellMissing = asker->Run.Trouble == HelperTrouble::kNotStarted && asker->Run.StartError == ENOENT;
  }
  bool all = true;
  for (const LanguageWork& language : work.Languages) all = all && language.Spelling->Failure.empty();
  return all;
}

}  // namespace

bool SpellEveryLanguage(std::vector<LanguageSpelling*>& languages, size_t most_texts, const TextCollector& collect) {
  SpellingWork work{{}, {}, &collect, true};
  // A small table is collected whole first: it is asked in one go.
  const bool in_one_go = most_texts <= kMostTextsInOneGo;
  if (in_one_go) {
    while (collect()) {
    }
    work.Collecting = false;
  }
  size_t texts = 0;
  for (const LanguageSpelling* language : languages) texts += in_one_go ? language->Texts.size() : most_texts;
  for (LanguageSpelling* spelling : languages) {
    spelling->UnknownWords.assign(spelling->Texts.size(), {});
    spelling->DistinctUnknown.clear();
    spelling->Suggestions.clear();
    spelling->Failure.clear();
    spelling->AspellMissing = false;
    spelling->AskedInOneGo = in_one_go;
    // Each language may have a suggesting aspell on every processor: the
    // suggestions are the slow part, and one language may have them all.
    const size_t most_finders = PiecesFor(most_texts, kLeastTextsPerPiece, ShareOf(most_texts, texts));
    work.Languages.push_back(LanguageWork{spelling, {}, {}, {}, 0, Processors(), false, most_finders, 0, false});
    if (in_one_go) {
      AddOneGoCheckers(work, work.Languages.back(), ShareOf(spelling->Texts.size(), texts));
    } else {
      AddFinder(work, work.Languages.back());
    }
  }
  std::vector<HelperRun*> runs;
  for (const auto& asker : work.Askers) runs.push_back(&asker->Run);
  const bool whole = RunFedHelpers(runs, [&work](std::vector<HelperRun*>& added) { return Feed(work, added); });
  return NoteFailures(work, whole);
}
