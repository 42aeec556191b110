// A word's schedule at its edges: reviews logged out of order, a level
// drilled today, a first review from level 2, and words the log escapes.
#include "reviews/word_schedule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int64_t kToday = 20000;

// A schedule of one pair, "hundo" / "Hund", on `level` in both directions.
WordSchedule OnePair(int level, const std::string& esperanto = "hundo") {
  WordSchedule schedule;
  StartSchedule(schedule, DefaultMemoryModel());
  AddScheduledPair(schedule, 1, esperanto, "Hund", level, level);
  return schedule;
}

TEST(WordScheduleTest, AReviewDatedBeforeTheLastOneKeepsTheLastDay) {
  WordSchedule schedule = OnePair(1);
  ApplyReviewToPairs(schedule, 0, 1, kToday - 5, true, 1);
  ApplyReviewToPairs(schedule, 0, 1, kToday - 20, true, 2);  // the clock turned back, or a merged log
  FinishSchedule(schedule, NoLevelDrills(), kToday);
  EXPECT_EQ(WordOf(schedule, 0, 1).Memory.LastDay, kToday - 5);
}

TEST(WordScheduleTest, ALevelDrilledTodayIsEstimatedFromToday) {
  WordSchedule schedule = OnePair(3);
  LevelDrillDays drills = NoLevelDrills();
  drills.Days[1][3] = kToday;
  drills.Days[2][3] = kToday + 1;  // a drill the clock puts tomorrow counts as none
  FinishSchedule(schedule, drills, kToday);
  EXPECT_EQ(WordOf(schedule, 0, 1).Memory.LastDay, kToday);
  EXPECT_EQ(WordOf(schedule, 0, 2).Memory.LastDay, kNoDay);
}

TEST(WordScheduleTest, AFirstReviewFromLevelTwoStartsFromTheLevelsMemory) {
  for (const int level : {1, 2, 3}) {
    SCOPED_TRACE(level);
    WordSchedule schedule = OnePair(level);
    ApplyReviewToPairs(schedule, 0, 1, kToday, true, level);
    // Level k stands for a stability of 2^(k-1) days; below 2 the review is the word's first.
    EXPECT_EQ(BeforeOfWord(schedule, 0).Stability, level >= 2 ? double(1 << (level - 1)) : 0.0);
  }
}

TEST(WordScheduleTest, AWordHoldingABackslashIsFoundByItsWordsAsLogged) {
  WordSchedule schedule = OnePair(1, "a\\b");
  IndexScheduledPairs(schedule);
  EXPECT_EQ(PairOfWords(schedule, "a\\\\b\tHund"), 0);
  EXPECT_EQ(PairOfWords(schedule, "a\\b\tHund"), -1);
}

}  // namespace
