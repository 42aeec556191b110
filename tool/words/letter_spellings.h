// The other ways a word list writes the Esperanto letters, for hints.
//
// A list that does not hold the letters ĉ ĝ ĥ ĵ ŝ ŭ themselves most often
// writes them in one of three ways: the x-system ("cx", "ux"; x is no letter
// of the alphabet, so --x-system can turn it back), the h-system ("ch",
// "sh", and "au" for "aŭ"; it cannot be turned back, since compounds such
// as "flughaveno" hold the same pairs), or a "?" where a program that saved
// the list in a code page without the letters lost them ("?evalo").
#ifndef NELVAS_TOOL_WORDS_LETTER_SPELLINGS_H_
#define NELVAS_TOOL_WORDS_LETTER_SPELLINGS_H_

#include <string_view>

// Which of the ways one Esperanto word shows.
struct LetterSpellings {
  bool XSystem = false;      // cx, gx, hx, jx, sx or ux, in either case
  bool HSystem = false;      // ch, gh, hh, jh, sh or au, in either case
  bool LostLetters = false;  // "?" before a letter, or after the "a" of a lost "aŭ"
  bool Letters = false;      // one of ĉ ĝ ĥ ĵ ŝ ŭ itself, in either case: a list that has them is in no system
};

// Looks at the word once for all of them.
LetterSpellings FindLetterSpellings(std::string_view utf8);

#endif  // NELVAS_TOOL_WORDS_LETTER_SPELLINGS_H_
