// history's weekly shares of right answers, from the review log: per week
// (Monday to Sunday, by the learner's calendar) and direction, how many
// answers were given and how many of them were right.
#ifndef NELVAS_TOOL_HISTORY_RIGHT_SHARES_H_
#define NELVAS_TOOL_HISTORY_RIGHT_SHARES_H_

#include <cstdint>
#include <map>
#include <string>

#include "reviews/review_scan.h"

// The answers of one week in one direction.
struct WeekAnswers {
  uint64_t Right[3] = {};  // [1] D->E, [2] E->D
  uint64_t All[3] = {};    // the same, right and wrong
};

// The weeks, by the day of their Monday (days since 1970-01-01).
using WeeklyAnswers = std::map<int64_t, WeekAnswers>;

// The Monday of the week of `day`.
int64_t MondayOf(int64_t day);
// Counts one review in its week. Imported lines count too: they are
// answers given, in another program.
void CountAnswer(const ScannedReview& review, WeeklyAnswers& weeks);
// The table history prints under its chart, headed by the log it came from.
std::string DescribeWeeklyShares(const WeeklyAnswers& weeks, const std::string& log);

#endif  // NELVAS_TOOL_HISTORY_RIGHT_SHARES_H_
