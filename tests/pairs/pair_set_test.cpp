// The one set of pairs: each pair keeps the number of its first adding
// through the growth of the slots, pairs whose words join alike stay apart,
// and the set asks for the words of its entries only where hashes agree.
#include "pairs/pair_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pairs held by the test, as a caller's buffer holds them.
struct Held {
  std::vector<std::pair<std::string, std::string>> Pairs;
  mutable int Asked = 0;  // how often the set asked for words
  PairWords operator()(uint32_t number) const {
    ++Asked;
    return {Pairs[number].first, Pairs[number].second};
  }
};

uint32_t Add(PairSet& set, Held& held, const std::string& esperanto, const std::string& german) {
  held.Pairs.emplace_back(esperanto, german);
  const auto number = static_cast<uint32_t>(held.Pairs.size() - 1);
  const PairWords words{held.Pairs.back().first, held.Pairs.back().second};
  const uint32_t found = AddToPairSet(set, words, PairWordsHash(words), number, held);
  if (found != number) held.Pairs.pop_back();
  return found;
}

uint32_t Find(const PairSet& set, const Held& held, const std::string& esperanto, const std::string& german) {
  const PairWords words{esperanto, german};
  return FindInPairSet(set, words, PairWordsHash(words), held);
}

TEST(PairSetTest, EachPairKeepsTheNumberOfItsFirstAdding) {
  PairSet set;
  ClearPairSet(set, 4);  // far fewer than are added: the slots grow several times
  Held held;
  for (uint32_t n = 0; n < 5000; ++n) ASSERT_EQ(Add(set, held, "vorto" + std::to_string(n), "Wort"), n);
  for (int n = 4999; n >= 0; n -= 7) ASSERT_EQ(Add(set, held, "vorto" + std::to_string(n), "Wort"), uint32_t(n));
  EXPECT_EQ(set.Count, 5000u);
  EXPECT_EQ(Find(set, held, "vorto0", "Wort"), 0u);
  EXPECT_EQ(Find(set, held, "vorto4999", "Wort"), 4999u);
  EXPECT_EQ(Find(set, held, "vorto5000", "Wort"), kNoPair);
  EXPECT_EQ(Find(set, held, "vorto", "Wort"), kNoPair);
  EXPECT_EQ(Find(set, held, "vorto0", "Wort0"), kNoPair);
}

TEST(PairSetTest, PairsWhoseWordsJoinAlikeAndEmptyWordsAreTheirOwn) {
  PairSet set;
  Held held;
  EXPECT_EQ(Add(set, held, "ab", "c"), 0u);
  EXPECT_EQ(Add(set, held, "a", "bc"), 1u);
  EXPECT_EQ(Add(set, held, "", "abc"), 2u);
  EXPECT_EQ(Add(set, held, "abc", ""), 3u);
  EXPECT_EQ(Add(set, held, "", ""), 4u);
  EXPECT_EQ(Add(set, held, std::string("\0\xFF", 2), "x"), 5u);
  EXPECT_EQ(Add(set, held, std::string("\0", 1), "x"), 6u);
  EXPECT_EQ(Add(set, held, "ab", "c"), 0u);
  EXPECT_EQ(Add(set, held, "", ""), 4u);
}

TEST(PairSetTest, AnEmptySetHoldsNothingAndAsksForNoWords) {
  const PairSet never_cleared;
  const Held held;
  EXPECT_EQ(Find(never_cleared, held, "hundo", "Hund"), kNoPair);
  PairSet set;
  Held some;
  for (int n = 0; n < 100; ++n) Add(set, some, "vorto" + std::to_string(n), "Wort");
  some.Asked = 0;
  EXPECT_EQ(Find(set, some, "alia", "anders"), kNoPair);
  EXPECT_LE(some.Asked, 1) << "words are compared only where the hashes agree";
}

// Two pairs whose hashes agree in full (a caller's hash, or a collision
// among tens of thousands) are still two pairs: the words decide.
TEST(PairSetTest, PairsOfTheSameHashAreToldApartByTheirWords) {
  PairSet set;
  Held held;
  held.Pairs = {{"hundo", "Hund"}, {"kato", "Katze"}, {"hundo", "Katze"}};
  const uint64_t same_hash = 0x123456789ABCDEF0u;
  for (uint32_t n = 0; n < 3; ++n) {
    const PairWords words{held.Pairs[n].first, held.Pairs[n].second};
    EXPECT_EQ(AddToPairSet(set, words, same_hash, n, held), n) << held.Pairs[n].first << " " << held.Pairs[n].second;
  }
  EXPECT_EQ(set.Count, 3u);
  for (uint32_t n = 0; n < 3; ++n) {
    EXPECT_EQ(FindInPairSet(set, PairWords{held.Pairs[n].first, held.Pairs[n].second}, same_hash, held), n);
  }
  EXPECT_EQ(FindInPairSet(set, PairWords{"kato", "Hund"}, same_hash, held), kNoPair);
}

// Words of every length up to three eight-byte steps, each compared with
// itself (in another buffer), with itself one byte changed at every place,
// with the other word of the pair changed, and with a word one byte
// shorter: only the same bytes in both words make the same pair.
TEST(PairSetTest, WordsAreTheSameExactlyWhenEveryByteIs) {
  for (size_t length = 0; length <= 24; ++length) {
    std::string word;
    for (size_t i = 0; i < length; ++i) word += static_cast<char>('a' + i);
    const std::string copy = word;
    SCOPED_TRACE(word);
    EXPECT_TRUE((PairWords{word, "x"} == PairWords{copy, "x"}));
    EXPECT_FALSE((PairWords{word, "x"} == PairWords{copy, "y"}));
    EXPECT_FALSE((PairWords{"x", word} == PairWords{"y", copy}));
    if (length > 0) {
      EXPECT_FALSE((PairWords{word, "x"} == PairWords{std::string_view(copy).substr(1), "x"}));
    }
    for (size_t at = 0; at < length; ++at) {
      std::string changed = copy;
      changed[at] = static_cast<char>(changed[at] ^ 0x20);
      SCOPED_TRACE(at);
      EXPECT_FALSE((PairWords{word, ""} == PairWords{changed, ""}));
      EXPECT_FALSE((PairWords{"", word} == PairWords{"", changed}));
    }
  }
}

}  // namespace
