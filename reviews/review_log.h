// Writing and reading the review log (its lines are in reviews/review_line.h).
//
// The log is opened as the journal is (journal/journal_file.h): a symbolic
// link is never followed, a FIFO or device never waited on, a file with a
// second name never written, and a log larger than kLongestReviewLog is
// refused. Lines are appended with the header first and under the log's
// lock (journal/log_append.h), each verdict in one write, so that a run
// killed on the way keeps every verdict before it. The log is read a piece
// at a time and never held whole.
#ifndef NELVAS_REVIEWS_REVIEW_LOG_H_
#define NELVAS_REVIEWS_REVIEW_LOG_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reviews/review_line.h"

// The largest review log that is read or appended to: some ten million
// verdicts, a lifetime of daily drills. A larger file is no log a trainer wrote.
constexpr uint64_t kLongestReviewLog = uint64_t{1} << 30;

// Appends the lines of `entries` to the log at `path` in one write,
// creating it with its header when it is not there. False when they were
// not written whole; `why_not` then says why in words. A foreign log (its
// first line another) and whatever stands at the name and is no log are
// left untouched. An import of another program's history writes its lines
// so, with Drill set to kImportedDrill, a few thousand at a time.
bool AppendReviews(const std::vector<ReviewEntry>& entries, const std::string& path, std::string& why_not);
// The same for `lines` made by AppendReviewLine, whole lines each ended by LF.
bool AppendReviewLines(std::string_view lines, const std::string& path, std::string& why_not);

// What reading a log found besides its reviews.
struct ReviewLogReading {
  bool Missing = false;       // nothing stands at the log's name
  long DamagedLines = 0;      // lines that are no review lines, skipped
  long FirstDamagedLine = 0;  // the number of the first of them
  long Reviews = 0;           // review lines read
  long Lines = 0;             // lines read, the header's among them
};

// Calls visit(fields) for each review line of the log at `path`, in the
// log's order, as it is read. False when the log cannot be read, is
// refused, or is foreign (its first line is not the header): `why_not`
// then says why in words. Damaged lines, and lines longer than any a
// trainer writes, are skipped and counted in `reading`.
bool ForEachReview(const std::string& path, const std::function<void(const ReviewFields&)>& visit,
                   ReviewLogReading& reading, std::string& why_not);

// The one notice for the damaged lines of a reading, as "LOG: 3 lines are
// no review lines and were skipped (the first is line 7)"; empty when there
// were none.
std::string DamagedLinesNotice(const std::string& path, const ReviewLogReading& reading);

#endif  // NELVAS_REVIEWS_REVIEW_LOG_H_
