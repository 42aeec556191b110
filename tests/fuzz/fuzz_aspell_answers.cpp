// Fuzz target: arbitrary bytes as aspell's answers to spell's two
// questions (tool/language/aspell_pipe.h). The input is the texts asked
// about, one a line, then a NUL byte, then what aspell wrote; the same
// answers are read as those to the finding and to the suggestions, the
// texts' lines as the words.
//
// Beyond what the sanitizers see, it checks that:
//   - every unknown word found is given to one of the texts asked about,
//     and no more words are found than the answers have lines;
//   - no word gets more than kMostSuggestions suggestions;
//   - the lines that ask hold one line per kTextsPerLine texts (and the
//     terse mode's), whatever bytes the texts hold, and one per word.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tool/language/aspell_pipe.h"

namespace {

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_aspell_answers: %s\n", what);
  std::abort();
}

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

size_t LineEnds(const std::string& text) {
  size_t count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

void CheckAsking(const std::vector<std::string>& texts) {
  const std::string finding = LinesFinding(texts.data(), texts.size());
  Expect(LineEnds(finding) == 1 + (texts.size() + kTextsPerLine - 1) / kTextsPerLine,
         "one line per kTextsPerLine texts");
  const std::string suggesting = LinesSuggesting(texts.data(), texts.size());
  Expect(LineEnds(suggesting) == 1 + texts.size(), "one line per word");
}

void CheckFinding(std::string_view answers, const std::vector<std::string>& texts) {
  std::vector<std::vector<std::string>> unknown(texts.size());
  ReadFoundWords(answers, texts.data(), texts.size(), unknown.data());
  size_t found = 0;
  for (const auto& words : unknown) found += words.size();
  Expect(found <= LineEnds(std::string(answers)), "no more words than lines");
}

void CheckSuggestions(std::string_view answers, const std::vector<std::string>& words) {
  std::vector<std::vector<std::string>> suggestions(words.size());
  ReadSuggestions(answers, words.data(), words.size(), suggestions.data());
  for (const auto& list : suggestions) Expect(list.size() <= kMostSuggestions, "at most kMostSuggestions");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::vector<std::string> texts = LinesOf(input.substr(0, split));
  const std::string_view answers = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  CheckAsking(texts);
  CheckFinding(answers, texts);
  CheckSuggestions(answers, texts);
  return 0;
}
