// Which list seems written German first: what the words of each column show.
#include "tool/words/word_languages.h"

#include <gtest/gtest.h>

#include "tool/words/letter_spellings.h"

namespace {

// Runs small two-column lists through the language count and checks whether the columns are judged
// to be swapped. Each pair is examined on its own and its findings are added to a running
// ListLanguages; the verdict is asked for only after the last pair. A second test counts two pairs
// into separate lists and joins them, which must add up as one list would.
struct LanguagesCase {
  const char* Name;                                      // what the case shows
  std::vector<std::pair<const char*, const char*>> Pairs;  // the first and the second column, UTF-8
  bool Reversed;                                         // whether the columns seem the other way round
};

// Literals are split after \x89 because a hex escape takes in every hex digit that follows, here
// the e or a of the word.
const LanguagesCase kCases[] = {
    {"Esperanto first", {{"\xC4\x89" "evalo", "das Pferd"}, {"hundo", "der Hund"}}, false},
    {"Esperanto first without letters or articles", {{"hundo", "Hund"}, {"kato", "Katze"}}, false},
    {"German first with articles", {{"das Pferd", "\xC4\x89" "evalo"}, {"der Hund", "hundo"}}, true},
    {"German first, umlauts only", {{"gr\xC3\xBCn", "verda"}, {"s\xC3\xBC\xC3\x9F", "dol\xC4\x89" "a"}}, true},
    {"German first, Esperanto letters only", {{"Pferd", "\xC4\x89" "evalo"}, {"Hund", "hundo"}}, true},
    {"one German word with a stray letter", {{"hundo", "der Hund"}, {"kato", "die Ka\xC4\x89" "e"}}, false},
    {"a few Esperanto words that look German", {{"Die ", "x"}, {"hundo", "der Hund"}, {"kato", "die Katze"}},
     false},
    {"German words in both", {{"das Pferd", "das Pferd"}, {"der Hund", "der Hund"}}, false},
    {"\"dio\" and \"diesel\" are no articles", {{"dio", "Gott"}, {"dieselo", "Diesel"}}, false},
};

TEST(WordLanguagesTest, ColumnsSeemReversedWhenEachHoldsTheOtherLanguage) {
  for (const LanguagesCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    ListLanguages list;
    for (const auto& [first, second] : c.Pairs) {
      CountPairLanguages(FindPairLanguages(first, second), FindLetterSpellings(first).Letters, list);
    }
    // One Esperanto letter among two second-column words is enough beside plain "Pferd" and
    // "Hund", but not where "der" and "die" mark that column as German.
    EXPECT_EQ(ColumnsSeemReversed(list), c.Reversed);
  }
}

TEST(WordLanguagesTest, PartsJoinToTheWholeList) {
  ListLanguages first, second, whole;
  CountPairLanguages(FindPairLanguages("das Pferd", "\xC4\x89" "evalo"), false, first);
  CountPairLanguages(FindPairLanguages("hundo", "der Hund"), false, second);
  JoinListLanguages(first, whole);
  JoinListLanguages(second, whole);
  EXPECT_EQ(whole.Pairs, 2u);
  // The reversed first pair gives this count and GermanHoldsEsperanto; the second gives
  // GermanLooksGerman.
  EXPECT_EQ(whole.EsperantoLooksGerman, 1u);
  EXPECT_EQ(whole.GermanLooksGerman, 1u);
  EXPECT_EQ(whole.GermanHoldsEsperanto, 1u);
}

}  // namespace
