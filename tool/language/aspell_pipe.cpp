#include "tool/language/aspell_pipe.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kBannerStart = "@(#)";  // aspell's first line once the dictionary is loaded
constexpr const char* kTerseMode = "!\n";

// Characters, as aspell counts them in its offsets: every byte but the
// continuation bytes of UTF-8.
size_t CharactersOf(std::string_view text) {
  size_t characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

// A text as one piece of a line: a control byte (a tab or line end would
// end the text or the line) becomes a blank, which aspell counts alike.
void AppendText(std::string& lines, std::string_view text) {
  for (char c : text) lines += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
}

// The next line of `output` from `start`, moving `start` past it; false
// when no whole line is left.
bool NextLine(std::string_view output, size_t& start, std::string_view& line) {
  const size_t end = output.find('\n', start);
  if (end == std::string_view::npos) return false;
  line = output.substr(start, end - start);
  start = end + 1;
  return true;
}

// Where the answers begin: after the first line.
bool SkipBanner(std::string_view output, size_t& start) {
  std::string_view banner;
  start = 0;
  return NextLine(output, start, banner);
}

// One line about an unknown word: "& word count offset: one, two",
// "# word offset", or, without suggestions, "? word 0 offset: ne+edifi+na"
// for a word that aspell could only guess from its parts (its guesses are
// no suggestions).
struct UnknownWordLine {
  std::string_view Word;         // the word
  size_t Offset;                 // its first character's place in the line asked
  std::string_view Suggestions;  // "one, two", empty when none
};

bool ReadNumber(std::string_view text, size_t& at, size_t& number) {
  const size_t begin = at;
  number = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - begin < 9) {
    number = number * 10 + static_cast<size_t>(text[at++] - '0');
  }
  return at > begin;
}

// False for every other line (a known word, a root, a line we cannot read).
bool ReadUnknownWordLine(std::string_view line, UnknownWordLine& read) {
  if (line.size() < 3 || (line[0] != '&' && line[0] != '#' && line[0] != '?') || line[1] != ' ') return false;
  const size_t word_end = line.find(' ', 2);
  if (word_end == std::string_view::npos || word_end == 2) return false;
  read.Word = line.substr(2, word_end - 2);
  size_t at = word_end + 1, number = 0;
  const bool counted = line[0] != '#';
  if (counted && !(ReadNumber(line, at, number) && at < line.size() && line[at++] == ' ')) return false;
  if (!ReadNumber(line, at, read.Offset)) return false;
  read.Suggestions = {};
  if (line[0] == '&' && line.compare(at, 2, ": ") == 0) read.Suggestions = line.substr(at + 2);
  return true;
}

std::vector<std::string> SplitSuggestions(std::string_view list) {
  std::vector<std::string> suggestions;
  size_t start = 0;
  while (start < list.size() && suggestions.size() < kMostSuggestions) {
    const size_t end = std::min(list.find(", ", start), list.size());
    suggestions.emplace_back(list.substr(start, end - start));
    start = end + 2;
  }
  return suggestions;
}

// The offset of each text's first character in its line: 1 for the first
// (after the "^"), then past each text and its tab.
std::vector<size_t> TextStarts(const std::string* texts, size_t count) {
  std::vector<size_t> starts;
  size_t offset = 1;
  for (size_t i = 0; i < count; ++i) {
    starts.push_back(offset);
    offset += CharactersOf(texts[i]) + 1;
  }
  return starts;
}

// The text of a line (its first of `starts`) that holds `offset`.
size_t TextAt(const std::vector<size_t>& starts, size_t offset) {
  const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
  return after == starts.begin() ? 0 : static_cast<size_t>(after - starts.begin()) - 1;
}

std::vector<std::string> Command(const SpellingLanguage& language, const char* suggesting) {
  return {kAspellProgram, "-a", std::string("--lang=") + language.Code, "--encoding=utf-8", suggesting};
}

}  // namespace

std::vector<std::string> FindingCommand(const SpellingLanguage& language) {
  return Command(language, "--dont-suggest");
}

std::vector<std::string> SuggestingCommand(const SpellingLanguage& language) {
  return Command(language, "--sug-mode=fast");
}

bool BeginsWithBanner(std::string_view output) { return output.compare(0, std::strlen(kBannerStart), kBannerStart) == 0; }

std::string LinesFinding(const std::string* texts, size_t count) {
  std::string lines = kTerseMode;
  for (size_t first = 0; first < count; first += kTextsPerLine) {
    lines += '^';
    for (size_t i = first; i < std::min(first + kTextsPerLine, count); ++i) {
      if (i > first) lines += '\t';
      AppendText(lines, texts[i]);
    }
    lines += '\n';
  }
  return lines;
}

bool ReadFoundWords(std::string_view output, const std::string* texts, size_t count,
                    std::vector<std::string>* unknown) {
  size_t start = 0;
  if (!SkipBanner(output, start)) return false;
  for (size_t first = 0; first < count; first += kTextsPerLine) {
    const size_t in_line = std::min(kTextsPerLine, count - first);
    const std::vector<size_t> starts = TextStarts(texts + first, in_line);
    std::string_view line;
    for (;;) {
      if (!NextLine(output, start, line)) return false;
      if (line.empty()) break;  // the empty line ends the answer to one line
      UnknownWordLine read{};
      if (ReadUnknownWordLine(line, read)) unknown[first + TextAt(starts, read.Offset)].emplace_back(read.Word);
    }
  }
  return true;
}

std::string LinesSuggesting(const std::string* words, size_t count) {
  std::string lines = kTerseMode;
  for (size_t i = 0; i < count; ++i) {
    lines += '^';
    AppendText(lines, words[i]);
    lines += '\n';
  }
  return lines;
}

bool ReadSuggestions(std::string_view output, const std::string* words, size_t count,
                     std::vector<std::string>* suggestions) {
  size_t start = 0;
  if (!SkipBanner(output, start)) return false;
  for (size_t i = 0; i < count; ++i) {
    bool found = false;  // the word's own line was read: a second one (a part of it) adds nothing
    std::string_view line;
    for (;;) {
      if (!NextLine(output, start, line)) return false;
      if (line.empty()) break;
      UnknownWordLine read{};
      if (found || !ReadUnknownWordLine(line, read)) continue;
      suggestions[i] = SplitSuggestions(read.Suggestions);
      found = read.Word == words[i];
    }
  }
  return true;
}

bool ReadCheckedTexts(std::string_view output, size_t count, std::vector<std::string>* unknown,
                      std::vector<std::vector<std::string>>* suggestions) {
  size_t start = 0;
  if (!SkipBanner(output, start)) return false;
  for (size_t i = 0; i < count; ++i) {
    std::string_view line;
    for (;;) {
      if (!NextLine(output, start, line)) return false;
      if (line.empty()) break;
      UnknownWordLine read{};
      if (!ReadUnknownWordLine(line, read)) continue;
      unknown[i].emplace_back(read.Word);
      suggestions[i].push_back(SplitSuggestions(read.Suggestions));
    }
  }
  return true;
}
