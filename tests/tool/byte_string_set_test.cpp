// The set that finds pairs stored twice: numbers in the order of adding,
// through the growth of its slots, and pair keys that no two pairs share.
#include <gtest/gtest.h>

#include <string>

#include "tool/tables/byte_string_set.h"

namespace {

size_t Add(ByteStringSet& set, std::string_view text, bool& added) {
  return AddHashedToByteStringSet(set, text, ByteStringHash(text), added);
}

bool Holds(const ByteStringSet& set, std::string_view text) {
  return ByteStringSetHoldsHashed(set, text, ByteStringHash(text));
}

TEST(ByteStringSetTest, EachStringKeepsTheNumberOfItsFirstAdding) {
  ByteStringSet set;
  ClearByteStringSet(set, 4);  // far fewer than are added: the slots grow several times
  for (int n = 0; n < 5000; ++n) {
    bool added = false;
    ASSERT_EQ(Add(set, "vorto" + std::to_string(n), added), size_t(n));
    ASSERT_TRUE(added);
  }
  for (int n = 4999; n >= 0; n -= 7) {
    bool added = true;
    ASSERT_EQ(Add(set, "vorto" + std::to_string(n), added), size_t(n));
    ASSERT_FALSE(added);
  }
  EXPECT_EQ(ByteStringSetSize(set), 5000u);
  EXPECT_TRUE(Holds(set, "vorto0"));
  EXPECT_FALSE(Holds(set, "vorto5000"));
  EXPECT_FALSE(Holds(set, "vorto"));
}

TEST(ByteStringSetTest, TheEmptyStringAndBytesOfAnyValueAreStringsLikeOthers) {
  ByteStringSet set;
  bool added = false;
  EXPECT_EQ(Add(set, "", added), 0u);  // a set never cleared is empty
  EXPECT_TRUE(added);
  EXPECT_EQ(Add(set, std::string("\0\xFF", 2), added), 1u);
  EXPECT_TRUE(added);
  EXPECT_EQ(Add(set, std::string("\0", 1), added), 2u);
  EXPECT_TRUE(added);
  EXPECT_EQ(Add(set, "", added), 0u);
  EXPECT_FALSE(added);
}

TEST(ByteStringSetTest, PairsWhoseWordsJoinAlikeHaveKeysOfTheirOwn) {
  std::string a, b;
  WordPairKey("ab", "c", a);
  WordPairKey("a", "bc", b);
  EXPECT_NE(a, b);
  WordPairKey("", "abc", b);
  EXPECT_NE(a, b);
  WordPairKey("ab", "c", b);
  EXPECT_EQ(a, b);
}

}  // namespace
