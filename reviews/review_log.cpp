/*
 * Appends verdicts to the review log and reads them back line by line. Both ways of appending end
 * in AppendReviewLines, which opens the log, has the lines written with the header's rule and
 * closes it. Reading checks the first line, then hands each parsed review to the caller's visitor
 * and tallies the damaged lines, from which DamagedLinesNotice makes its sentence.
 */
#include "reviews/review_log.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "journal/journal_file.h"
#include "journal/log_append.h"
#include "journal/log_lines.h"
#include "seam/file_ops.h"

namespace {

// Closes the descriptor it holds when it goes.
struct LogFile {
  int Descriptor;  // -1 for none
  ~LogFile() {
    if (Descriptor >= 0) FileOps.Close(Descriptor);
  }
};

constexpr LogLimits kReviewLogLimits{kLongestReviewLog, kLongestReviewLine, "1 GiB"};

void CountDamaged(ReviewLogReading& reading, long number) {
  if (reading.DamagedLines++ == 0) reading.FirstDamagedLine = number;
}

}  // namespace

bool AppendReviews(const std::vector<ReviewEntry>& entries, const std::string& path, std::string& why_not) {
  std::string lines;
  for (const ReviewEntry& entry : entries) AppendReviewLine(lines, entry);
  return AppendReviewLines(lines, path, why_not);
}

bool AppendReviewLines(std::string_view lines, const std::string& path, std::string& why_not) {
  LogFile file{OpenLogForAppending(path, kLongestReviewLog, why_not)};
  if (file.Descriptor < 0) return false;
  if (!AppendToLog(file.Descriptor, LogRules{ReviewHeader(), true}, lines, why_not)) return false;
  // The descriptor leaves `file` before the close, or the destructor would close the same number
  // again; closing here lets a failure reach the caller.
  const int closing = file.Descriptor;
  file.Descriptor = -1;
  if (FileOps.Close(closing) == 0) return true;
  why_not = "closing it failed";
  return false;
}

bool ForEachReview(const std::string& path, const std::function<void(const ReviewFields&)>& visit,
                   ReviewLogReading& reading, std::string& why_not) {
  reading = ReviewLogReading{};
  LogFile file{OpenLogForReading(path, kLongestReviewLog, why_not)};
  if (file.Descriptor < 0) {
    // errno must still be the failed open's, so no other call may come before this.
    reading.Missing = errno == ENOENT;
    return false;
  }
  ReviewFields fields;
  long empty_line = 0;  // an empty line counts only when another follows it
  return ReadLogLines(file.Descriptor, kReviewLogLimits, why_not, [&](long number, std::string_view text, bool too_long) {
    if (number == 1) {
      if (too_long || !IsReviewHeader(text)) {
        why_not = "its first line is not the review log's header, so it is no review log";
        return false;
      }
      return true;
    }
    if (empty_line != 0) CountDamaged(reading, empty_line);
    empty_line = 0;
    if (!too_long && IsReviewHeader(text)) {
      return true;  // a union merge of two logs each begun anew keeps both headers
    }
    if (!too_long && ParseReviewLine(text, fields)) {
      ++reading.Reviews;
      // The text fields are views into this line, so a visitor must copy what it keeps.
      visit(fields);
    } else if (!too_long && text.empty()) {
      empty_line = number;
    } else {
      CountDamaged(reading, number);
    }
    return true;
  });
}

std::string DamagedLinesNotice(const std::string& path, const ReviewLogReading& reading) {
  if (reading.DamagedLines == 0) return "";
  if (reading.DamagedLines == 1) {
    return path + ": line " + std::to_string(reading.FirstDamagedLine) + " is no review line; skipped";
  }
  return path + ": " + std::to_string(reading.DamagedLines) + " lines are no review lines and were skipped (the first is line " +
         std::to_string(reading.FirstDamagedLine) + ")";
}
