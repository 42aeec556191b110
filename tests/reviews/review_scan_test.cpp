#include "reviews/review_scan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "reviews/review_log.h"
#include "tests/support/table_files.h"

namespace {

using ReviewKey = std::tuple<int64_t, int, bool, int>;  // day, direction, right, level before

// A log of several megabytes, so that it is read in many parts and
// windows: its lines on two tables, pairs of the table and words it does
// not hold, damaged lines here and there, one longer than any line a
// trainer writes (across a part's end), a line ended by CR LF, a second
// header as a union merge leaves it, and an empty line at the very end.
std::string LongLog(int lines) {
  std::string log = ReviewHeader() + "\n";
  for (int n = 0; n < lines; ++n) {
    const int day = 10 + n / 500;
    const std::string stamp = "2024-0" + std::to_string(1 + day / 28 % 9) + "-" + std::to_string(10 + day % 18) +
                              "T10:00:00+02:00\t";
    const std::string table = n % 7 == 3 ? "alia.dbf" : "vortoj.dbf";
    const std::string words = "vorto" + std::to_string(n % 900) + "\tWort" + std::to_string(n % 900);
    log += stamp + table + "\t" + words + (n % 2 ? "\tD->E" : "\tE->D") + (n % 5 ? "\tright" : "\twrong") +
           "\tnormal\t" + std::to_string(1 + n % 8) + "\t" + std::to_string(1 + (n + 1) % 8) +
           (n == 777 ? "\r\n" : "\n");
    if (n % 9001 == 17) log += "damaged\n";
    if (n == 30000) log += std::string(3 << 20, 'x') + "\n";  // 3 MB on one line
    if (n == 40000) log += ReviewHeader() + "\n";
    // Lines that begin right at a part's start, where a part must neither
    // lose nor repeat them.
    for (const int64_t boundary : {kReviewScanPartBytes, 5 * kReviewScanPartBytes}) {
      const int64_t gap = boundary - int64_t(log.size());
      if (gap > 0 && gap < 200) log += std::string(size_t(gap - 1), 'y') + "\n";
    }
  }
  return log + "\n";
}

std::vector<std::string> PairWords() {
  std::vector<std::string> words;
  for (int k = 0; k < 900; k += 3) words.push_back("vorto" + std::to_string(k));  // a third of the log's words
  return words;
}

WordSchedule ScheduleOfPairs() {
  WordSchedule schedule;
  StartSchedule(schedule, DefaultMemoryModel());
  int32_t record = 0;
  for (const std::string& esperanto : PairWords()) {
    AddScheduledPair(schedule, ++record, esperanto, "Wort" + esperanto.substr(5), 1, 1);
  }
  IndexScheduledPairs(schedule);
  return schedule;
}

}  // namespace

TEST(ReviewScanTest, PartsReadSideBySideGiveWhatTheLineByLineReadingGives) {
  const std::string path = ScratchDirectory() + "/" + kReviewLogFileName;
  WriteFileBytes(path, LongLog(90000));
  const WordSchedule schedule = ScheduleOfPairs();
  // Line by line: each pair's reviews of the table, in order.
  std::map<int32_t, std::vector<ReviewKey>> expected;
  ReviewLogReading one_by_one;
  std::string why_not;
  ASSERT_TRUE(ForEachReview(path, [&](const ReviewFields& review) {
    if (review.Table != "vortoj.dbf") return;
    expected[PairOfReview(schedule, review)].emplace_back(review.Day, review.Direction, review.Right,
                                                          review.LevelBefore);
  }, one_by_one, why_not)) << why_not;
  for (const int workers : {1, 3, 16}) {
    SCOPED_TRACE(workers);
    ReviewScan scan;
    scan.IsOurTable = [](std::string_view table) { return table == "vortoj.dbf"; };
    scan.Schedule = &schedule;
    scan.Workers = workers;
    std::map<int32_t, std::vector<ReviewKey>> scanned;
    int windows = 0;
    ReviewLogReading reading;
    ASSERT_TRUE(ScanReviews(path, scan, [&](const ReviewWindow& window) {
      ++windows;
      EXPECT_EQ(window.Shares, workers);
      const size_t parts = window.Lists.size() / size_t(window.Shares);
      // Each pair's reviews, part after part: the log's order.
      for (size_t part = 0; part < parts; ++part) {
        for (int share = 0; share < window.Shares; ++share) {
          for (const ScannedReview& r : window.Lists[part * size_t(window.Shares) + size_t(share)]) {
            if (r.Pair >= 0) {
              EXPECT_EQ(r.Pair % window.Shares, share);
            }
            scanned[r.Pair].emplace_back(r.Day, r.Direction, r.Right != 0, r.LevelBefore);
          }
        }
      }
    }, reading, why_not)) << why_not;
    EXPECT_GT(windows, workers == 16 ? 0 : 1);
    EXPECT_EQ(scanned, expected);
    EXPECT_EQ(reading.DamagedLines, one_by_one.DamagedLines);
    EXPECT_EQ(reading.FirstDamagedLine, one_by_one.FirstDamagedLine);
    EXPECT_EQ(reading.Reviews, one_by_one.Reviews);
  }
}

TEST(ReviewScanTest, AppliedSideBySideTheMemoriesAreThoseOfOneByOne) {
  const std::string path = ScratchDirectory() + "/" + kReviewLogFileName;
  WriteFileBytes(path, LongLog(20000));
  WordSchedule one = ScheduleOfPairs(), many = ScheduleOfPairs();
  ReviewLogReading reading;
  std::string why_not;
  ASSERT_TRUE(ForEachReview(path, [&](const ReviewFields& review) {
    if (review.Table == "vortoj.dbf") ApplyLoggedReview(one, review);
  }, reading, why_not));
  ReviewScan scan;
  scan.IsOurTable = [](std::string_view table) { return table == "vortoj.dbf"; };
  scan.Schedule = &many;
  scan.Workers = 5;
  ASSERT_TRUE(ScanReviews(path, scan, [&](const ReviewWindow& window) { ApplyReviewWindow(many, window, INT64_MAX); },
                          reading, why_not));
  ASSERT_EQ(one.Words.size(), many.Words.size());
  for (size_t k = 0; k < one.Words.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(one.Words[k].Memory.Stability, many.Words[k].Memory.Stability);
    EXPECT_EQ(one.Words[k].Memory.Difficulty, many.Words[k].Memory.Difficulty);
    EXPECT_EQ(one.Words[k].Memory.LastDay, many.Words[k].Memory.LastDay);
    EXPECT_EQ(one.Words[k].Memory.Reviews, many.Words[k].Memory.Reviews);
  }
}

TEST(ReviewScanTest, ForeignAndMissingLogsAreToldAsTheLineByLineReadingTellsThem) {
  const std::string path = ScratchDirectory() + "/" + kReviewLogFileName;
  ReviewScan scan;
  scan.IsOurTable = [](std::string_view) { return true; };
  ReviewLogReading reading;
  std::string why_not;
  EXPECT_FALSE(ScanReviews(path, scan, [](const ReviewWindow&) {}, reading, why_not));
  EXPECT_TRUE(reading.Missing);
  WriteFileBytes(path, "when\tword\n");
  EXPECT_FALSE(ScanReviews(path, scan, [](const ReviewWindow&) {}, reading, why_not));
  EXPECT_NE(why_not.find("no review log"), std::string::npos);
  WriteFileBytes(path, "");
  EXPECT_TRUE(ScanReviews(path, scan, [](const ReviewWindow&) {}, reading, why_not));
}
