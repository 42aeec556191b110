#include "tool/language/spelling_runs.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "speech/helper_run.h"

namespace {

// Less than this many texts, or words, are not worth another aspell: one
// starts in a few milliseconds, checks some hundred thousand words a
// second and suggests for about two thousand.
constexpr size_t kLeastTextsPerPiece = 1024;
constexpr size_t kLeastWordsPerPiece = 2;
// Up to this many distinct texts a language is asked in one go, in pieces
// of at least kLeastTextsPerPieceInOneGo.
constexpr size_t kMostTextsInOneGo = 2048;
constexpr size_t kLeastTextsPerPieceInOneGo = 256;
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

// One aspell's share: a language and a range of its texts or words.
struct Piece {
  LanguageSpelling* Language;  // whose texts or words
  size_t First;                // the first of them
  size_t Count;                // how many
  HelperRun Run;               // its aspell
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

// Cuts `count` things of `language` into pieces; `make` gives each its run.
template <typename MakeRun>
void AddPieces(std::vector<std::unique_ptr<Piece>>& pieces, LanguageSpelling& language, size_t count, size_t least,
               size_t share, MakeRun make) {
  const size_t parts = PiecesFor(count, least, share);
  for (size_t part = 0; part < parts; ++part) {
    const size_t first = count * part / parts, last = count * (part + 1) / parts;
    pieces.push_back(std::make_unique<Piece>(Piece{&language, first, last - first, make(first, last - first)}));
  }
}

// Why a piece's aspell gave no answers, or "" when it did.
std::string FailureOf(const Piece& piece) {
  const HelperRun& run = piece.Run;
  const SpellingLanguage& language = *piece.Language->Language;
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
  return "";
}

// Runs every piece; the first failure of each language is kept as its
// Failure. `read` takes a piece's answers, false when they end early.
template <typename ReadAnswers>
bool RunPieces(std::vector<std::unique_ptr<Piece>>& pieces, ReadAnswers read) {
  std::vector<HelperRun*> runs;
  for (auto& piece : pieces) runs.push_back(&piece->Run);
  const bool whole = RunHelpers(runs);
  for (auto& piece : pieces) {
    LanguageSpelling& language = *piece->Language;
    if (!language.Failure.empty()) continue;
    language.Failure = whole ? FailureOf(*piece) : std::string("aspell was stopped with our process");
    language.AspellMissing = piece->Run.Trouble == HelperTrouble::kNotStarted && piece->Run.StartError == ENOENT;
    if (language.Failure.empty() && !read(*piece)) {
      language.Failure = std::string("aspell ended before it had checked every ") + language.Language->Name + " word";
    }
  }
  bool all = true;
  for (auto& piece : pieces) all = all && piece->Language->Failure.empty();
  return all;
}

void AddFindingPieces(std::vector<std::unique_ptr<Piece>>& pieces, LanguageSpelling& language, size_t share) {
  AddPieces(pieces, language, language.Texts.size(), kLeastTextsPerPiece, share, [&](size_t first, size_t count) {
    std::string lines = LinesFinding(language.Texts.data() + first, count);
    const size_t bound = std::max(kLeastOutputBound, lines.size() * kMostBytesPerFindingByte);
    return RunOf(FindingCommand(*language.Language), std::move(lines), bound);
  });
}

void AddOneGoPieces(std::vector<std::unique_ptr<Piece>>& pieces, LanguageSpelling& language, size_t share) {
  AddPieces(pieces, language, language.Texts.size(), kLeastTextsPerPieceInOneGo, share,
            [&](size_t first, size_t count) {
    const size_t bound = std::max(kLeastOutputBound, count * kMostBytesPerWord);
    return RunOf(SuggestingCommand(*language.Language), LinesSuggesting(language.Texts.data() + first, count), bound);
  });
}

// The answers of a piece asked in one go: each text's unknown words, and
// each distinct word's suggestions as first given.
bool ReadOneGo(Piece& piece) {
  LanguageSpelling& language = *piece.Language;
  std::vector<std::vector<std::vector<std::string>>> suggestions(piece.Count);
  if (!ReadCheckedTexts(piece.Run.Output, piece.Count, language.UnknownWords.data() + piece.First,
                        suggestions.data())) {
    return false;
  }
  std::unordered_set<std::string> seen(language.DistinctUnknown.begin(), language.DistinctUnknown.end());
  for (size_t i = 0; i < piece.Count; ++i) {
    const std::vector<std::string>& words = language.UnknownWords[piece.First + i];
    for (size_t w = 0; w < words.size(); ++w) {
      if (!seen.insert(words[w]).second) continue;
      language.DistinctUnknown.push_back(words[w]);
      language.Suggestions.push_back(std::move(suggestions[i][w]));
    }
  }
  return true;
}

bool FindUnknownWords(std::vector<LanguageSpelling*>& languages) {
  std::vector<std::unique_ptr<Piece>> pieces;
  size_t texts = 0;
  for (const LanguageSpelling* language : languages) texts += language->Texts.size();
  for (LanguageSpelling* language : languages) {
    const size_t share = ShareOf(language->Texts.size(), texts);
    language->UnknownWords.assign(language->Texts.size(), {});
    language->DistinctUnknown.clear();
    language->Suggestions.clear();
    language->AskedInOneGo = language->Texts.size() <= kMostTextsInOneGo;
    if (language->AskedInOneGo) {
      AddOneGoPieces(pieces, *language, share);
    } else {
      AddFindingPieces(pieces, *language, share);
    }
  }
  return RunPieces(pieces, [](Piece& piece) {
    LanguageSpelling& language = *piece.Language;
    if (language.AskedInOneGo) return ReadOneGo(piece);
    return ReadFoundWords(piece.Run.Output, language.Texts.data() + piece.First, piece.Count,
                          language.UnknownWords.data() + piece.First);
  });
}

// Each unknown word once, in the order first found.
void GatherDistinctUnknown(LanguageSpelling& language) {
  std::unordered_set<std::string_view> seen;
  language.DistinctUnknown.clear();
  for (const auto& words : language.UnknownWords) {
    for (const std::string& word : words) {
      if (seen.insert(word).second) language.DistinctUnknown.push_back(word);
    }
  }
  language.Suggestions.assign(language.DistinctUnknown.size(), {});
}

bool SuggestForUnknownWords(std::vector<LanguageSpelling*>& languages) {
  std::vector<std::unique_ptr<Piece>> pieces;
  size_t words = 0;
  for (LanguageSpelling* language : languages) {
    if (language->AskedInOneGo) continue;
    GatherDistinctUnknown(*language);
    words += language->DistinctUnknown.size();
  }
  for (LanguageSpelling* language : languages) {
    if (language->AskedInOneGo || language->DistinctUnknown.empty()) continue;
    // The suggestions are the slow part: the language with more unknown
    // words gets more of the processors.
    const size_t share = ShareOf(language->DistinctUnknown.size(), words);
    AddPieces(pieces, *language, language->DistinctUnknown.size(), kLeastWordsPerPiece, share,
              [&](size_t first, size_t count) {
                const size_t bound = std::max(kLeastOutputBound, count * kMostBytesPerWord);
                return RunOf(SuggestingCommand(*language->Language),
                             LinesSuggesting(language->DistinctUnknown.data() + first, count), bound);
              });
  }
  if (pieces.empty()) return true;
  return RunPieces(pieces, [](Piece& piece) {
    LanguageSpelling& language = *piece.Language;
    return ReadSuggestions(piece.Run.Output, language.DistinctUnknown.data() + piece.First, piece.Count,
                           language.Suggestions.data() + piece.First);
  });
}

}  // namespace

bool SpellEveryLanguage(std::vector<LanguageSpelling*>& languages) {
  for (LanguageSpelling* language : languages) {
    language->Failure.clear();
    language->AspellMissing = false;
  }
  return FindUnknownWords(languages) && SuggestForUnknownWords(languages);
}
