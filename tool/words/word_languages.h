// What the words of a list's columns show of their language, to find a list
// whose columns stand the other way round.
//
// A list without names gives the first column to Esperanto and the second
// to German. One written German first ("das Pferd<TAB>ĉevalo") would be
// stored reversed, every pair then asked the wrong way. German and
// Esperanto are told apart by what only one of them writes: the German
// articles "der", "die", "das" before a word and the letters ä ö ü ß;
// the Esperanto letters ĉ ĝ ĥ ĵ ŝ ŭ.
#ifndef NELVAS_TOOL_WORDS_WORD_LANGUAGES_H_
#define NELVAS_TOOL_WORDS_WORD_LANGUAGES_H_

#include <cstddef>
#include <string_view>

// What the two words of one pair show, as UTF-8 before they are stored.
struct PairLanguages {
  bool EsperantoLooksGerman = false;    // the Esperanto column's word has a German article or letter
  bool GermanLooksGerman = false;       // the German column's word has one
  bool GermanHoldsEsperanto = false;    // the German column's word has one of ĉ ĝ ĥ ĵ ŝ ŭ
};

PairLanguages FindPairLanguages(std::string_view esperanto, std::string_view german);

// What the pairs of a whole list show, counted.
struct ListLanguages {
  size_t Pairs = 0;                 // pairs looked at
  size_t EsperantoLooksGerman = 0;  // pairs whose Esperanto column looks German
  size_t GermanLooksGerman = 0;     // pairs whose German column looks German
  size_t GermanHoldsEsperanto = 0;  // pairs whose German column holds Esperanto letters
  size_t EsperantoHoldsLetters = 0;  // pairs whose Esperanto column holds them, as it should
};

void CountPairLanguages(const PairLanguages& pair, bool esperanto_letters, ListLanguages& list);
void JoinListLanguages(const ListLanguages& part, ListLanguages& list);

// Whether the columns seem reversed: the German column holds Esperanto
// letters more often than the Esperanto one, while it looks no more German;
// or most Esperanto words look German, and German words far less often.
bool ColumnsSeemReversed(const ListLanguages& list);

#endif  // NELVAS_TOOL_WORDS_WORD_LANGUAGES_H_
