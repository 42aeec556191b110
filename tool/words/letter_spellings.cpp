#include "tool/words/letter_spellings.h"

#include <array>

#include "text/ascii_case.h"

namespace {

// A letter of the word: ASCII or any byte of a UTF-8 sequence (ĉ, ä, ...).
bool IsLetter(char c) {
  const char lower = LowerAscii(c);
  return (lower >= 'a' && lower <= 'z') || static_cast<unsigned char>(c) >= 0x80;
}

// c g h j s, the letters that take a circumflex (ĉ ĝ ĥ ĵ ŝ). A switch, not
// a search of a string: every x, h and u of every Esperanto word of a list
// asks, and a switch of letters is one test of a bit.
bool TakesCircumflex(char base) {
  switch (base) {
    case 'c': case 'g': case 'h': case 'j': case 's': return true;
    default: return false;
  }
}

bool IsXSystemPair(char base, char next) { return next == 'x' && (TakesCircumflex(base) || base == 'u'); }

// The combining circumflex U+0302 and breve U+0306 in UTF-8: text
// decomposed as macOS saves it writes ĉ as "c" and U+0302, ŭ as "u" and U+0306.
constexpr char kCombiningFirst = '\xCC';
constexpr char kCombiningCircumflex = '\x82';
constexpr char kCombiningBreve = '\x86';

// Whether the combining mark whose first byte is at `at` makes one of the
// letters ĉ ĝ ĥ ĵ ŝ ŭ with the letter before it.
bool IsDecomposedLetter(std::string_view word, size_t at) {
  if (at == 0 || at + 1 >= word.size()) return false;
  const char base = LowerAscii(word[at - 1]);
  if (word[at + 1] == kCombiningCircumflex) return TakesCircumflex(base);
  return word[at + 1] == kCombiningBreve && base == 'u';
}

// `after` is the character after the pair, 0 at the end: "aux" is the
// x-system's aŭ, not the h-system's, and neither is a decomposed "aŭ",
// whose "u" a combining breve follows.
bool IsHSystemPair(char base, char next, char after) {
  return (next == 'h' && TakesCircumflex(base)) ||
         (base == 'a' && next == 'u' && after != 'x' && after != kCombiningFirst);
}

// A "?" that stands where a letter was: before a letter, or after an "a"
// (aŭ, antaŭ, ankaŭ end so), but not after the other endings of a question
// ("ĉu ne?", "fartas?").
bool IsLostLetter(std::string_view word, size_t at) {
  if (at + 1 < word.size() && IsLetter(word[at + 1])) return true;
  return at > 0 && LowerAscii(word[at - 1]) == 'a';
}

// ĉ ĝ ĥ ĵ ŝ ŭ or a capital of them, by the second byte of its UTF-8 after
// the first, 0xC4 or 0xC5; each capital is one below its small letter.
bool IsEsperantoLetter(char first, char second) {
  const auto pair = static_cast<unsigned char>(second) & 0xFE;
  if (first == '\xC4') return pair == 0x88 || pair == 0x9C || pair == 0xA4 || pair == 0xB4;  // Ĉ Ĝ Ĥ Ĵ
  return pair == 0x9C || pair == 0xAC;                                                         // Ŝ Ŭ
}

}  // namespace

LetterSpellings FindLetterSpellings(std::string_view utf8) {
  LetterSpellings found;
  // The word is looked at once for each line of a list, so one table tells
  // the few characters that matter: those that end a pair (x, h, u), "?",
  // and the first bytes of the letters.
  static constexpr auto kMatters = [] {
    std::array<bool, 256> matters{};
    for (const unsigned char c : std::string_view("xhuXHU?\xC4\xC5\xCC")) matters[c] = true;
    return matters;
  }();
  for (size_t at = 0; at < utf8.size(); ++at) {
    const char c = utf8[at];
    if (!kMatters[static_cast<unsigned char>(c)]) continue;
    if (c == '?') {
      found.LostLetters = found.LostLetters || IsLostLetter(utf8, at);
    } else if (c == '\xC4' || c == '\xC5') {
      found.Letters = found.Letters || (at + 1 < utf8.size() && IsEsperantoLetter(c, utf8[at + 1]));
    } else if (c == kCombiningFirst) {
      found.Letters = found.Letters || IsDecomposedLetter(utf8, at);
    } else if (at > 0) {
      const char base = LowerAscii(utf8[at - 1]);
      const char next = LowerAscii(c);
      found.XSystem = found.XSystem || IsXSystemPair(base, next);
      const char after = at + 1 < utf8.size() ? LowerAscii(utf8[at + 1]) : 0;
      found.HSystem = found.HSystem || IsHSystemPair(base, next, after);
    }
  }
  return found;
}
