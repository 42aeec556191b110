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
  const size_t start = lines.size();
  lines += text;
  for (size_t i = start; i < lines.size(); ++i) {
    if (static_cast<unsigned char>(lines[i]) < 0x20) lines[i] = ' ';
  }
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

std::string FirstAskingLine() { return kTerseMode; }

void AppendFindingLine(std::string& lines, const std::string* texts, size_t count) {
  lines += '^';
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) lines += '\t';
    AppendText(lines, texts[i]);
  }
  lines += '\n';
}

void AppendSuggestingLine(std::string& lines, std::string_view text) {
  lines += '^';
  AppendText(lines, text);
  lines += '\n';
}

bool FirstAnswer(std::string_view output, size_t& start) { return SkipBanner(output, start); }

bool NextAnswer(std::string_view output, size_t& start, std::string_view& answer) {
  if (start < output.size() && output[start] == '\n') {
    answer = {};
    ++start;
    return true;
  }
  const size_t end = output.find("\n\n", start);
  if (end == std::string_view::npos) return false;
  answer = output.substr(start, end + 1 - start);
  start = end + 2;
  return true;
}

void ReadFoundWordsOfLine(std::string_view answer, const std::string* texts, size_t count,
                          std::vector<std::string>* unknown) {
  const std::vector<size_t> starts = TextStarts(texts, count);
  size_t start = 0;
  std::string_view line;
  while (NextLine(answer, start, line)) {
    UnknownWordLine read{};
    if (ReadUnknownWordLine(line, read)) unknown[TextAt(starts, read.Offset)].emplace_back(read.Word);
  }
}

std::vector<std::string> ReadSuggestionsOfWord(std::string_view answer, std::string_view word) {
  std::vector<std::string> suggestions;
  size_t start = 0;
  std::string_view line;
  while (NextLine(answer, start, line)) {
    UnknownWordLine read{};
    if (!ReadUnknownWordLine(line, read)) continue;
    suggestions = SplitSuggestions(read.Suggestions);
    if (read.Word == word) break;  // the word's own line: a later one (a part of it) adds nothing
  }
  return suggestions;
}

void ReadCheckedText(std::string_view answer, std::vector<std::string>& unknown,
                     std::vector<std::vector<std::string>>& suggestions) {
  size_t start = 0;
  std::string_view line;
  while (NextLine(answer, start, line)) {
    UnknownWordLine read{};
    if (!ReadUnknownWordLine(line, read)) continue;
    unknown.emplace_back(read.Word);
    suggestions.push_back(SplitSuggestions(read.Suggestions));
  }
}

namespace {

// Reads the answers of `output` to `count` lines, each with `read(i,
// answer)`; the lines of an answer cut short by the end of the output
// are read as well. False when the answers end before the last line's.
template <typename ReadAnswer>
bool ReadEveryAnswer(std::string_view output, size_t count, ReadAnswer read) {
  size_t start = 0;
  if (!FirstAnswer(output, start)) return false;
  for (size_t i = 0; i < count; ++i) {
    std::string_view answer;
    if (!NextAnswer(output, start, answer)) {
      const size_t last_line_end = output.rfind('\n');
      if (last_line_end != std::string_view::npos && last_line_end >= start) {
        read(i, output.substr(start, last_line_end + 1 - start));
      }
      return false;
    }
    read(i, answer);
  }
  return true;
}

}  // namespace

std::string LinesFinding(const std::string* texts, size_t count) {
  std::string lines = FirstAskingLine();
  for (size_t first = 0; first < count; first += kTextsPerLine) {
    AppendFindingLine(lines, texts + first, std::min(kTextsPerLine, count - first));
  }
  return lines;
}

bool ReadFoundWords(std::string_view output, const std::string* texts, size_t count,
                    std::vector<std::string>* unknown) {
  const size_t lines = (count + kTextsPerLine - 1) / kTextsPerLine;
  return ReadEveryAnswer(output, lines, [&](size_t line, std::string_view answer) {
    const size_t first = line * kTextsPerLine;
    ReadFoundWordsOfLine(answer, texts + first, std::min(kTextsPerLine, count - first), unknown + first);
  });
}

std::string LinesSuggesting(const std::string* words, size_t count) {
  std::string lines = FirstAskingLine();
  for (size_t i = 0; i < count; ++i) AppendSuggestingLine(lines, words[i]);
  return lines;
}

bool ReadSuggestions(std::string_view output, const std::string* words, size_t count,
                     std::vector<std::string>* suggestions) {
  return ReadEveryAnswer(output, count, [&](size_t i, std::string_view answer) {
    suggestions[i] = ReadSuggestionsOfWord(answer, words[i]);
  });
}

bool ReadCheckedTexts(std::string_view output, size_t count, std::vector<std::string>* unknown,
                      std::vector<std::vector<std::string>>* suggestions) {
  return ReadEveryAnswer(output, count, [&](size_t i, std::string_view answer) {
    ReadCheckedText(answer, unknown[i], suggestions[i]);
  });
}
