#include "reviews/review_log.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "journal/journal_file.h"
#include "journal/log_append.h"
#include "seam/file_ops.h"

namespace {

constexpr size_t kChunkBytes = 256 * 1024;

// Closes the descriptor it holds when it goes.
struct LogFile {
  int Descriptor;  // -1 for none
  ~LogFile() {
    if (Descriptor >= 0) FileOps.Close(Descriptor);
  }
};

// Reads the log a chunk at a time, never beyond kLongestReviewLog also when
// it grows meanwhile, and calls line(number, text, too_long) for each line
// once it is whole; a line within one chunk is not copied.
template <typename Line>
bool ReadLogLines(int file, std::string& why_not, Line&& line) {
  std::string chunk(kChunkBytes, '\0');
  std::string partial;    // the line begun in the chunks before
  bool too_long = false;  // that line is too long: its bytes go
  long number = 0;
  off_t read = 0;
  for (;;) {
    const ssize_t got = FileOps.ReadAt(file, chunk.data(), chunk.size(), read);
    if (got < 0) {
      if (errno == EINTR) continue;
      why_not = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    read += got;
    if (uint64_t(read) > kLongestReviewLog) {
      why_not = "it is larger than 1 GiB, more than any trainer writes";
      return false;
    }
    std::string_view bytes(chunk.data(), size_t(got));
    for (size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
      const std::string_view piece = bytes.substr(0, end);
      bytes.remove_prefix(end + 1);
      if (partial.empty() && !too_long) {
        if (!line(++number, piece, false)) return false;
        continue;
      }
      too_long = too_long || partial.size() + piece.size() > kLongestReviewLine;
      if (!too_long) partial += piece;
      if (!line(++number, too_long ? std::string_view() : std::string_view(partial), too_long)) return false;
      partial.clear();
      too_long = false;
    }
    too_long = too_long || partial.size() + bytes.size() > kLongestReviewLine;
    if (too_long) {
      partial.clear();
    } else {
      partial += bytes;
    }
  }
  if (!partial.empty() || too_long) return line(++number, partial, too_long);  // a last line without its end
  return true;
}

void CountDamaged(ReviewLogReading& reading, long number) {
  if (reading.DamagedLines++ == 0) reading.FirstDamagedLine = number;
}

}  // namespace

bool AppendReviews(const std::vector<ReviewEntry>& entries, const std::string& path, std::string& why_not) {
  std::string lines;
  for (const ReviewEntry& entry : entries) lines += FormatReviewLine(entry);
  LogFile file{OpenLogForAppending(path, kLongestReviewLog, why_not)};
  if (file.Descriptor < 0) return false;
  if (!AppendToLog(file.Descriptor, LogRules{ReviewHeader(), true}, lines, why_not)) return false;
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
    reading.Missing = errno == ENOENT;
    return false;
  }
  ReviewFields fields;
  long empty_line = 0;  // an empty line counts only when another follows it
  return ReadLogLines(file.Descriptor, why_not, [&](long number, std::string_view text, bool too_long) {
    if (number == 1) {
      if (too_long || !IsReviewHeader(text)) {
        why_not = "its first line is not the review log's header, so it is no review log";
        return false;
      }
      return true;
    }
    if (empty_line != 0) CountDamaged(reading, empty_line);
    empty_line = 0;
    if (!too_long && ParseReviewLine(text, fields)) {
      ++reading.Reviews;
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
  const std::string lines = reading.DamagedLines == 1 ? "1 line is" : std::to_string(reading.DamagedLines) + " lines are";
  return path + ": " + lines + " no review lines and " + (reading.DamagedLines == 1 ? "was" : "were") +
         " skipped (the first is line " + std::to_string(reading.FirstDamagedLine) + ")";
}
