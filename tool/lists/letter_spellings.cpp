#include "tool/lists/letter_spellings.h"

#include <array>

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A letter of the word: ASCII or any byte of a UTF-8 sequence (ĉ, ä, ...).
bool IsLetter(char c) {
  const char lower = Lower(c);
  return (lower >= 'a' && lower <= 'z') || static_cast<unsigned char>(c) >= 0x80;
}

bool IsXSystemPair(char base, char next) {
  return next == 'x' && std::string_view("cghjsu").find(base) != std::string_view::npos;
}

// `after` is the character after the pair, 0 at the end: "aux" is the
// x-system's aŭ, not the h-system's.
bool IsHSystemPair(char base, char next, char after) {
  return (next == 'h' && std::string_view("cghjs").find(base) != std::string_view::npos) ||
         (base == 'a' && next == 'u' && after != 'x');
}

// A "?" that stands where a letter was: before a letter, or after an "a"
// (aŭ, antaŭ, ankaŭ end so), but not after the other endings of a question
// ("ĉu ne?", "fartas?").
bool IsLostLetter(std::string_view word, size_t at) {
  if (at + 1 < word.size() && IsLetter(word[at + 1])) return true;
  return at > 0 && Lower(word[at - 1]) == 'a';
}

// ĉ ĝ ĥ ĵ ŝ ŭ or a capital of them, as the two bytes of UTF-8 at the start of `text`.
bool IsEsperantoLetter(std::string_view text) {
  constexpr std::string_view kSecondBytesOfC4 = "\x88\x89\x9C\x9D\xA4\xA5\xB4\xB5";  // Ĉ ĉ Ĝ ĝ Ĥ ĥ Ĵ ĵ
  constexpr std::string_view kSecondBytesOfC5 = "\x9C\x9D\xAC\xAD";                  // Ŝ ŝ Ŭ ŭ
  if (text.size() < 2) return false;
  if (text[0] == '\xC4') return kSecondBytesOfC4.find(text[1]) != std::string_view::npos;
  return text[0] == '\xC5' && kSecondBytesOfC5.find(text[1]) != std::string_view::npos;
}

}  // namespace

LetterSpellings FindLetterSpellings(std::string_view utf8) {
  LetterSpellings found;
  // Every pair ends in x, h or u, which most letters are not: the word is
  // looked at once for each line of a list, so the test for them is a
  // table.
  static constexpr auto kEndsAPair = [] {
    std::array<bool, 256> ends{};
    for (const unsigned char c : std::string_view("xhuXHU\xC4\xC5")) ends[c] = true;
    return ends;
  }();
  for (size_t at = 1; at < utf8.size(); ++at) {
    if (!kEndsAPair[static_cast<unsigned char>(utf8[at])]) continue;
    if (utf8[at] == '\xC4' || utf8[at] == '\xC5') {
      found.Letters = found.Letters || IsEsperantoLetter(utf8.substr(at, 2));
      continue;
    }
    const char base = Lower(utf8[at - 1]);
    const char next = Lower(utf8[at]);
    found.XSystem = found.XSystem || IsXSystemPair(base, next);
    const char after = at + 1 < utf8.size() ? Lower(utf8[at + 1]) : 0;
    found.HSystem = found.HSystem || IsHSystemPair(base, next, after);
  }
  found.Letters = found.Letters || IsEsperantoLetter(utf8.substr(0, 2));
  for (size_t at = utf8.find('?'); at != std::string_view::npos && !found.LostLetters; at = utf8.find('?', at + 1)) {
    found.LostLetters = IsLostLetter(utf8, at);
  }
  return found;
}
