// Reading a log of lines a chunk at a time (the review log, the journal as
// the trainer reads it): never held whole, never read beyond its largest
// size also when it grows meanwhile, a line too long for the log not kept.
#ifndef NELVAS_JOURNAL_LOG_LINES_H_
#define NELVAS_JOURNAL_LOG_LINES_H_

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "seam/file_ops.h"

// The limits of a log.
struct LogLimits {
  uint64_t LargestFile;    // bytes; a larger file is refused
  size_t LongestLine;      // bytes; a longer line is passed as too long, its bytes dropped
  const char* LargestText;  // the largest size in words, "1 GiB"
};

// Reads the log open at `file` from its start and calls
// line(number, text, too_long) for each line once it is whole, numbered
// from 1; a line within one chunk is not copied. `line` returns false to
// stop the reading, which then returns false. False, with `why_not`, when
// a read fails or the file outgrows its limit.
template <typename Line>
bool ReadLogLines(int file, const LogLimits& limits, std::string& why_not, Line&& line) {
  std::string chunk(256 * 1024, '\0');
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
    if (uint64_t(read) > limits.LargestFile) {
      why_not = std::string("it is larger than ") + limits.LargestText + ", more than any trainer writes";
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
      too_long = too_long || partial.size() + piece.size() > limits.LongestLine;
      if (!too_long) partial += piece;
      if (!line(++number, too_long ? std::string_view() : std::string_view(partial), too_long)) return false;
      partial.clear();
      too_long = false;
    }
    too_long = too_long || partial.size() + bytes.size() > limits.LongestLine;
    if (too_long) {
      partial.clear();
    } else {
      partial += bytes;
    }
  }
  if (!partial.empty() || too_long) return line(++number, std::string_view(partial), too_long);  // a last line without its end
  return true;
}

#endif  // NELVAS_JOURNAL_LOG_LINES_H_
