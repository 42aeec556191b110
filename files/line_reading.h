// A file read in lines, a chunk at a time, with a bound on a line's length:
// the word lists of the table tool, the trainer's session journal and its
// review log alike.
//
// No line is held longer than the bound, whatever the file: a file without
// line ends (a device, a binary file, a line of years) is read on to its end
// and each line beyond the bound is handed out as too long, its bytes
// dropped as they come, so that such a file never fills the memory. A line
// is longer than the bound when it holds more bytes than the bound, its
// line end not counted; a last line without a line end is a line.
//
// The file is read either from where it stands (a list on standard input,
// a pipe) or from its start by position (a journal that the trainer may
// append to meanwhile), never beyond a largest size when one is given.
#ifndef NELVAS_FILES_LINE_READING_H_
#define NELVAS_FILES_LINE_READING_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

// The bytes one read asks for.
constexpr size_t kLineChunkBytes = 64 * 1024;

// How a file is read, and how its reading went.
struct LineReading {
  int File = -1;                      // the open file
  size_t LongestLine = 0;             // a line of more bytes is too long
  uint64_t LargestFile = UINT64_MAX;  // reading more bytes than this fails, with TooLarge
  bool Positional = false;            // read by position from the file's start, not on from where it stands
  std::string Start;                  // bytes read from the file before, taken as its first
  uint64_t BytesRead = 0;             // bytes read so far
  int Error = 0;                      // the errno of a read that failed, 0 while none did
  bool TooLarge = false;              // the file holds more than LargestFile
  bool Ended = false;                 // the file has no more bytes, or its reading failed
};

// Appends the next chunk of the file (or, first, its Start) onto `text`;
// false at the end of the file or when the reading failed. Within the room
// `text` has reserved while there is some, so that a text reserved for the
// whole file is never moved.
bool ReadChunkOnto(LineReading& reading, std::string& text);

// The lines of a text as its chunks come in.
struct LinesInText {
  size_t LineStart = 0;  // where the line not yet ended starts in the text
  bool TooLong = false;  // that line is already longer than the bound: its bytes went
  long Number = 0;       // lines ended so far
};

// Ends each line whose line end lies in `text` from `from` on, calling
// line(start, end, too_long) with its place in `text` (its end the line
// end's place): a line too long is cut out of the text, so its start and
// end meet. The bytes of the line that runs on go when it outgrows the
// bound. Call EndLastLine after the last chunk. In the header, so that a
// list of tens of thousands of lines makes no call through a pointer a line.
namespace line_reading_detail {

// The line ends among the eight bytes of `word`, as read from the text:
// the high bit of each byte that is one, and of no other.
inline uint64_t LineEndsIn(uint64_t word) {
  constexpr uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t x = word ^ 0x0A0A0A0A0A0A0A0Aull;  // a line end becomes a zero byte
  return ~(((x & kLowSeven) + kLowSeven) | x | kLowSeven);
}

// The place of the first line end in `text` from `at` on, or its size when
// there is none. Eight bytes are looked at together: a list's lines are a
// few dozen bytes, and a search call per line costs more than the line.
inline size_t NextLineEnd(std::string_view text, size_t at) {
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if (const uint64_t ends = LineEndsIn(word); ends != 0) {
      if constexpr (std::endian::native == std::endian::little) return at + size_t(std::countr_zero(ends)) / 8;
      return at + size_t(std::countl_zero(ends)) / 8;
    }
  }
  while (at < text.size() && text[at] != '\n') ++at;
  return at;
}

}  // namespace line_reading_detail

template <typename Line>
void TakeLines(std::string& text, size_t from, size_t longest, LinesInText& lines, Line&& line) {
  for (size_t at = from;;) {
    size_t end = line_reading_detail::NextLineEnd(text, at);
    if (end == text.size()) break;
    const bool too_long = lines.TooLong || end - lines.LineStart > longest;
    if (too_long) {
      text.erase(lines.LineStart, end - lines.LineStart);  // at most a chunk and the bound move up
      end = lines.LineStart;
    }
    ++lines.Number;
    line(lines.LineStart, end, too_long);
    lines.LineStart = end + 1;
    lines.TooLong = false;
    at = end + 1;
  }
  // The line that runs on: its bytes go once it is longer than the bound.
  if (lines.TooLong || text.size() - lines.LineStart > longest) {
    text.resize(lines.LineStart);
    lines.TooLong = true;
  }
}

// Ends the last line, when the text does not end in a line end; false when
// there is none.
template <typename Line>
bool EndLastLine(std::string& text, size_t longest, LinesInText& lines, Line&& line) {
  const bool too_long = lines.TooLong || text.size() - lines.LineStart > longest;
  if (too_long) text.resize(lines.LineStart);
  if (!too_long && text.size() == lines.LineStart) return false;
  ++lines.Number;
  line(lines.LineStart, text.size(), too_long);
  return true;
}

// One line as ForEachFileLine hands it out.
struct FileLine {
  long Number;            // from 1
  std::string_view Text;  // without its line end; empty for a line too long
  bool TooLong;           // longer than the bound: its bytes were not kept
};

// Reads the file to its end and calls line(file_line) for each line once it
// is whole, in order; the file is never held whole, and a line within one
// chunk is not copied. `line` returns false to end the reading there. True
// when the file was read to its end (or `line` ended it); false when a read
// failed or the file was too large, as `reading` says.
bool ForEachFileLine(LineReading& reading, const std::function<bool(const FileLine&)>& line);

#endif  // NELVAS_FILES_LINE_READING_H_
