// Gathering the words of a level, and taking them out of the list at random.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "drills/drills.h"
#include "drills/drill_loop.h"
#include "shell/random.h"
#include "shell/shell_state.h"
#include "tests/drills/drill_fixture.h"

namespace {

class LevelWordsTest : public DrillTest {
 protected:
  std::unique_ptr<DrillList> list_ = std::make_unique<DrillList>();
};

// Record numbers start at 1, so levels_de[i] goes to record i + 1 and the number in the word is
// its record number: {"1", "5"} puts "vorto2" on level 5 as record 2. The other direction stands
// on level 0 throughout.
std::vector<WordPair> PairsWithLevels(const std::vector<std::string>& levels_de) {
  std::vector<WordPair> pairs;
  for (size_t i = 0; i < levels_de.size(); ++i) {
    pairs.push_back({"vorto" + std::to_string(i + 1), "Wort" + std::to_string(i + 1), levels_de[i], "0"});
  }
  return pairs;
}

TEST_F(LevelWordsTest, GathersInFileOrderAndStopsAtTheLevelCount) {
  OpenPairs(PairsWithLevels({"1", "5", "2", "5", "3", "4", "5", "1", "2", "3"}));
  GatherLevelWords(1, 5, *list_);
  ASSERT_EQ(list_->Count, 3);
  EXPECT_EQ(std::vector<uint16_t>(list_->Records, list_->Records + 3), (std::vector<uint16_t>{2, 4, 7}));
  // The walk ends on the record after the last word found: records 9 and 10
  // were never read.
  EXPECT_EQ(TheTable.CurrentRecord, 8);
  EXPECT_FALSE(EndOfTable);
}

TEST_F(LevelWordsTest, GatheringAfterAnEndedWalkStartsAgainFromRecordOne) {
  OpenPairs(PairsWithLevels({"5", "1", "5"}));
  // The first walk runs off the end of the three records and leaves EndOfTable set. The second
  // call must clear that flag and go back to record 1, or it would find nothing; a count of 2
  // again, not 4, shows that the list is refilled and not added to.
  GatherLevelWords(1, 5, *list_);
  ASSERT_EQ(list_->Count, 2);
  EXPECT_TRUE(EndOfTable);
  GatherLevelWords(1, 5, *list_);
  EXPECT_EQ(list_->Count, 2);
  EXPECT_EQ(list_->Records[0], 1);
}

TEST_F(LevelWordsTest, LevelCountBeyondTheTableEndsAtTheLastRecord) {
  OpenPairs(PairsWithLevels({"5", "1", "5"}));
  // Only records 1 and 3 are on level 5. With the count raised to 9 it can't stop the walk, so the
  // end of the table has to.
  LevelCounts[1][5] = 9;
  GatherLevelWords(1, 5, *list_);
  EXPECT_EQ(list_->Count, 2);
  EXPECT_TRUE(EndOfTable);
}

TEST_F(LevelWordsTest, AtMostTwentyThousandWordsAreGathered) {
  OpenPairs(PairsWithLevels(std::vector<std::string>(kDrillListSize + 5, "1")));
  ASSERT_EQ(LevelCounts[1][1], kDrillListSize + 5);
  GatherLevelWords(1, 1, *list_);
  ASSERT_EQ(list_->Count, kDrillListSize);
  EXPECT_EQ(list_->Records[0], 1);
  EXPECT_EQ(list_->Records[kDrillListSize - 1], kDrillListSize);
}

TEST_F(LevelWordsTest, TakingAWordLetsTheLastPlaceFillTheGap) {
  std::set<uint16_t> taken_first;
  // With four places and 200 seeds, every place is practically certain to be drawn at least once,
  // which the last check relies on. The list is refilled for each seed because taking a word
  // changes it.
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    SeedRandom(seed);
    const uint16_t records[] = {10, 20, 30, 40};
    std::copy(std::begin(records), std::end(records), list_->Records);
    list_->Count = 4;
    const uint16_t taken = TakeRandomWord(*list_);
    taken_first.insert(taken);
    ASSERT_EQ(list_->Count, 3);
    std::vector<uint16_t> expected = {10, 20, 30};
    // Taking 20 gives index 20 / 10 - 1 = 1, so 40 moves there and {10, 40, 30} remains. Taking 40
    // itself leaves no gap, and the first three stay as they were.
    if (taken != 40) expected[taken / 10 - 1] = 40;
    EXPECT_EQ(std::vector<uint16_t>(list_->Records, list_->Records + 3), expected) << "took " << taken;
  }
  EXPECT_EQ(taken_first, (std::set<uint16_t>{10, 20, 30, 40}));
}

}  // namespace
