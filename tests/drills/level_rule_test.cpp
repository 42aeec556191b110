// The level rule: one level up after a right answer, to 9 at most; one down
// after a wrong one, but never below 1; level 0 stays after a wrong answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drills/drills.h"
#include "shell/shell_state.h"
#include "tests/drills/drill_fixture.h"

namespace {

// The level after a right and after a wrong answer, for old levels 0 to 9.
const int kAfterRight[kLevels] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9};
const int kAfterWrong[kLevels] = {0, 1, 1, 2, 3, 4, 5, 6, 7, 8};

// Record 2 is the one stepped; its other direction stands on level 6.
std::vector<WordPair> ThreeRecords(int direction, int level_of_record_2, int old_level) {
  const std::string stepped = std::to_string(level_of_record_2);
  const std::string old = std::to_string(old_level);
  WordPair second{"du", "zwei", stepped, "6"};
  if (direction == kDirectionEsperantoToGerman) second = {"du", "zwei", "6", stepped};
  return {{"unu", "eins", old, old}, second, {"tri", "drei", "5", "5"}};
}

class StepLevelTest : public DrillTest {};

TEST_F(StepLevelTest, EachOldLevelMovesByTheRuleInCountsAndFile) {
  for (int direction = 1; direction <= 2; ++direction) {
    for (int old_level = 0; old_level < kLevels; ++old_level) {
      for (const bool right : {true, false}) {
        SCOPED_TRACE("direction " + std::to_string(direction) + ", level " + std::to_string(old_level) +
                     (right ? ", right" : ", wrong"));
        if (opened_) CloseTable(TheTable);
        OpenPairs(ThreeRecords(direction, old_level, old_level));
        const int new_level = right ? kAfterRight[old_level] : kAfterWrong[old_level];
        uint16_t expected[3][kLevels];
        std::memcpy(expected, LevelCounts, sizeof expected);
        if (new_level != old_level) {
          --expected[direction][old_level];
          ++expected[direction][new_level];
        }
        GoToRecord(TheTable, 2);

        StepLevel(direction, old_level, right);

        EXPECT_EQ(std::memcmp(expected, LevelCounts, sizeof expected), 0);
        EXPECT_EQ(FileBytes(), WordTableBytes(ThreeRecords(direction, new_level, old_level)));
        // Nothing at all is written when the level stays.
        EXPECT_EQ(TheTable.Modified, new_level != old_level);
      }
    }
  }
}

TEST_F(StepLevelTest, CountOutOfStepAtZeroDoesNotWrapRound) {
  OpenPairs({{"unu", "eins", "4", "4"}});
  LevelCounts[1][4] = 0;
  StepLevel(1, 4, true);
  EXPECT_EQ(LevelCounts[1][4], 0);
  EXPECT_EQ(LevelCounts[1][5], 1);
  EXPECT_EQ(FileBytes(), WordTableBytes({{"unu", "eins", "5", "4"}}));
}

TEST_F(StepLevelTest, LevelFieldWithDecimalsGetsTheWholeLevel) {
  OpenTableBytes(BuildTableBytes({{"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'N', 3, 1}, {"F21", 'N', 3, 1}},
                                 {{"unu", "eins", "2.6", "1.0"}}));
  StepLevel(1, 3, true);
  EXPECT_EQ(FileBytes(),
            BuildTableBytes({{"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'N', 3, 1}, {"F21", 'N', 3, 1}},
                            {{"unu", "eins", "4.0", "1.0"}}));
}

}  // namespace
