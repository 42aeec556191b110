// Reading a long review log fast: a million lines, ten years of drills, is
// read by several workers side by side, each taking its part of a window of
// the log, and the reviews of the table come back a window at a time, in
// the log's order, each already matched to its pair. Memory stays bounded by
// the windows and the pairs, never by the log.
//
// The log is opened and refused as ForEachReview (reviews/review_log.h)
// opens and refuses it, its first line must be the header, and its damaged
// lines are counted the same way.
#ifndef NELVAS_REVIEWS_REVIEW_SCAN_H_
#define NELVAS_REVIEWS_REVIEW_SCAN_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reviews/review_log.h"
#include "reviews/word_schedule.h"

// The bytes of one worker's part of a window: large enough that a worker's
// start costs little beside its reading, small enough that a window of
// sixteen stays within a few dozen megabytes.
constexpr int64_t kReviewScanPartBytes = int64_t{1} << 20;
// The most bytes of the log one window reads, however many workers share
// it: a window's buffers and the reviews found in it are most of a cold
// reading's memory, which must not grow with the processors.
constexpr int64_t kReviewScanWindowBytes = int64_t{4} << 20;

// A review line of the table, with what the memory model needs of it.
struct ScannedReview {
  int32_t Pair;         // the first pair with its words (WordSchedule), -1 when the table holds none
  int32_t Day;          // days since 1970-01-01, by the learner's calendar
  uint8_t Direction;    // 1 D->E, 2 E->D
  uint8_t Right;        // 1 for right, 0 for wrong
  uint8_t LevelBefore;  // 0 to 9
};

// A window's reviews, each worker's part in the log's order and within it
// shared out by pair (pair % Shares; a review of no pair in share 0), so
// that the pairs' memories can be worked out side by side, each pair's by
// one worker in the log's order.
struct ReviewWindow {
  int Shares = 1;                                 // the shares of each part
  std::vector<std::vector<ScannedReview>> Lists;  // [part * Shares + share]
};

// How a log is scanned.
struct ReviewScan {
  // Whether a line's table field (escaped, as the log holds it) names the
  // table. Asked once for each name a worker meets, never two at a time.
  std::function<bool(std::string_view escaped_table)> IsOurTable;
  const WordSchedule* Schedule = nullptr;  // the pairs to match the words to; none: Pair stays -1
  int Workers = 0;                         // 0: as many as the machine has cores, at most 16
  int64_t PartBytes = kReviewScanPartBytes;  // the bytes of a worker's part (tests choose tiny ones)
  // Where the reading begins: 0, or the start of a line after the header
  // when what lies before was read earlier (reviews/review_checkpoint.h).
  int64_t From = 0;
};

// The workers for `asked` (0: as many as the cores this process may run
// on), from 1 to 16.
int ReviewWorkers(int asked);

// Reads the log at `path` and calls take(window) for each window, one after
// the other. False when the log cannot be read, is refused or is foreign,
// with `why_not` saying why and reading.Missing whether nothing stands at
// its name; the windows taken before stay taken.
bool ScanReviews(const std::string& path, const ReviewScan& scan, const std::function<void(const ReviewWindow&)>& take,
                 ReviewLogReading& reading, std::string& why_not);

// ScanReviews on a log already open and judged by its opener: `file`,
// whose first `size` bytes are read, from scan.From on. `reading` goes on
// from what it holds (the lines, damaged lines and reviews before From).
bool ScanOpenReviews(int file, int64_t size, const ReviewScan& scan,
                     const std::function<void(const ReviewWindow&)>& take, ReviewLogReading& reading,
                     std::string& why_not);

// Applies a window's reviews up to `last_day` to `schedule`, a worker for
// each share of the pairs, so that each pair's reviews are applied by one,
// in order. Returns how many were applied.
long ApplyReviewWindow(WordSchedule& schedule, const ReviewWindow& window, int64_t last_day);

#endif  // NELVAS_REVIEWS_REVIEW_SCAN_H_
