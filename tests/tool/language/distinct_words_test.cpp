// Each distinct word of a table numbered once: the same bytes the same
// number, other bytes another, in the order first seen, however many.
#include "tool/language/distinct_words.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct NumberingCase {
  const char* Name;
  std::vector<std::string> Words;  // in the order looked up
  std::vector<size_t> Numbers;     // what each gets
  size_t Most;                     // the room asked for
};

const NumberingCase kCases[] = {
    {"each new word the next number", {"hundo", "kato", "domo"}, {0, 1, 2}, 3},
    {"a word seen again keeps its number", {"hundo", "kato", "hundo", "kato", "hundo"}, {0, 1, 0, 1, 0}, 5},
    {"words alike but for a byte are two", {"hundo", "hundo ", "Hundo", "hund", "hundo\t"}, {0, 1, 2, 3, 4}, 5},
    {"the empty word is one as well", {"", "a", ""}, {0, 1, 0}, 3},
    {"bytes of any value", {std::string("a\0b", 3), std::string("a\0c", 3), "\xff\xfe", std::string("a\0b", 3)},
     {0, 1, 2, 0}, 4},
    {"more words than the room asked for", {"a", "b", "c", "d", "e", "a", "e"}, {0, 1, 2, 3, 4, 0, 4}, 1},
};

TEST(DistinctWordsTest, NumbersEachDistinctWordOnceInTheOrderFirstSeen) {
  for (const NumberingCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    DistinctWords words;
    BeginDistinctWords(words, c.Most);
    for (size_t i = 0; i < c.Words.size(); ++i) {
      const bool first_time = std::find(c.Words.begin(), c.Words.begin() + i, c.Words[i]) == c.Words.begin() + i;
      bool added = !first_time;
      EXPECT_EQ(NumberOfWord(words, c.Words[i], added), c.Numbers[i]) << i;
      EXPECT_EQ(added, first_time) << i;
    }
  }
}

TEST(DistinctWordsTest, ManyWordsFarPastTheRoomKeepTheirNumbers) {
  // Every rehash must carry each word to its new slot: a word lost there
  // would be numbered anew when it comes again.
  std::vector<std::string> texts;
  for (int i = 0; i < 20000; ++i) texts.push_back("vorto" + std::to_string(i * 7919 % 100003));
  DistinctWords words;
  BeginDistinctWords(words, 16);
  bool added = false;
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(NumberOfWord(words, texts[i], added), i);
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(NumberOfWord(words, texts[i], added), i);
    ASSERT_FALSE(added);
  }
  EXPECT_EQ(words.Words.size(), texts.size());
}

}  // namespace
