/*
 * Judges each pair by its spelling alone, adds the findings up as counts, and decides from the
 * counts whether the columns are swapped. Counts taken over separate parts of a list can be summed
 * before that decision, which needs the totals of the whole list.
 */
#include "tool/words/word_languages.h"

#include "text/ascii_case.h"
#include "tool/words/letter_spellings.h"

namespace {

// "der ", "die ", "das " at the start, in either case.
bool StartsWithGermanArticle(std::string_view word) {
  // Five bytes are the article, its blank and at least one byte of a word, so "der " alone does
  // not count.
  if (word.size() < 5 || word[3] != ' ') return false;
  const char a = LowerAscii(word[0]), b = LowerAscii(word[1]), c = LowerAscii(word[2]);
  return a == 'd' && ((b == 'e' && c == 'r') || (b == 'i' && c == 'e') || (b == 'a' && c == 's'));
}

// ä ö ü ß and the capitals Ä Ö Ü, by the second byte of their UTF-8 after 0xC3.
bool HoldsGermanLetter(std::string_view word) {
  for (size_t at = 0; at + 1 < word.size(); ++at) {
    if (word[at] != '\xC3') continue;
    switch (static_cast<unsigned char>(word[at + 1])) {
      case 0xA4: case 0xB6: case 0xBC: case 0x9F: case 0x84: case 0x96: case 0x9C: return true;
      default: break;
    }
  }
  return false;
}

bool LooksGerman(std::string_view word) { return StartsWithGermanArticle(word) || HoldsGermanLetter(word); }

}  // namespace

PairLanguages FindPairLanguages(std::string_view esperanto, std::string_view german) {
  return {LooksGerman(esperanto), LooksGerman(german), FindLetterSpellings(german).Letters};
}

void CountPairLanguages(const PairLanguages& pair, bool esperanto_letters, ListLanguages& list) {
  ++list.Pairs;
  // A bool adds 0 or 1, so a pair counts once however many signs it shows.
  list.EsperantoLooksGerman += pair.EsperantoLooksGerman;
  list.GermanLooksGerman += pair.GermanLooksGerman;
  list.GermanHoldsEsperanto += pair.GermanHoldsEsperanto;
  list.EsperantoHoldsLetters += esperanto_letters;
}

void JoinListLanguages(const ListLanguages& part, ListLanguages& list) {
  list.Pairs += part.Pairs;
  list.EsperantoLooksGerman += part.EsperantoLooksGerman;
  list.GermanLooksGerman += part.GermanLooksGerman;
  list.GermanHoldsEsperanto += part.GermanHoldsEsperanto;
  list.EsperantoHoldsLetters += part.EsperantoHoldsLetters;
}

bool ColumnsSeemReversed(const ListLanguages& list) {
  // Strictly more, so a list without Esperanto letters, or an empty one, is not reversed by this
  // test.
  const bool letters_in_german = list.GermanHoldsEsperanto > list.EsperantoHoldsLetters &&
                                 list.EsperantoLooksGerman >= list.GermanLooksGerman;
  // Of 10 pairs, 6 German-looking words in the Esperanto column pass (12 > 10); the German column
  // may then have 2 (4 < 6) but not 3.
  const bool german_in_esperanto = 2 * list.EsperantoLooksGerman > list.Pairs &&
                                   list.GermanHoldsEsperanto >= list.EsperantoHoldsLetters &&
                                   2 * list.GermanLooksGerman < list.EsperantoLooksGerman;
  return letters_in_german || german_in_esperanto;
}
