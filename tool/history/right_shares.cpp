/*
 * Groups answers into weeks keyed by their Monday, then prints the map in date order, one line per
 * week with both directions' shares.
 */
#include "tool/history/right_shares.h"

#include <cstdio>

#include "journal/journal_line.h"
#include "text/text_conversion.h"

namespace {

// "85% of 40", or "-" for a week without answers; 16 characters wide.
std::string ShareText(uint64_t right, uint64_t all) {
  char text[64];
  if (all == 0) {
    std::snprintf(text, sizeof text, "%-16s", "-");
  } else {
    // Adding half of `all` rounds to the nearest percent: 2 right of 3 gives (200 + 1) / 3 = 67.
    std::snprintf(text, sizeof text, "%3llu%% of %-8llu", static_cast<unsigned long long>((right * 100 + all / 2) / all),
                  static_cast<unsigned long long>(all));
  }
  return text;
}

}  // namespace

// C++ remainders take the dividend's sign, so the second + 7 keeps days before 1970 in 0 to 6: day
// -4, a Sunday, gives 6 and so Monday -10.
int64_t MondayOf(int64_t day) {
  // 1970-01-01 was a Thursday, three days after a Monday.
  const int64_t since_monday = ((day + 3) % 7 + 7) % 7;
  return day - since_monday;
}

void CountAnswer(const ScannedReview& review, WeeklyAnswers& weeks) {
  WeekAnswers& week = weeks[MondayOf(review.Day)];
  ++week.All[review.Direction];
  if (review.Right) ++week.Right[review.Direction];
}

std::string DescribeWeeklyShares(const WeeklyAnswers& weeks, const std::string& log) {
  std::string text = "Answers right per week, from the review log " + PrintableUtf8(log) + ":\n";
  if (weeks.empty()) return text + "  no answers on this table\n";
  text += "  week of     D->E            E->D\n";
  for (const auto& [monday, week] : weeks) {
    std::string line = "  " + DateOfDays(monday) + "  " + ShareText(week.Right[1], week.All[1]) +
                       ShareText(week.Right[2], week.All[2]);
    // Cuts the blanks that pad the last column.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}
