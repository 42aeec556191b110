#include "tool/lists/list_lines.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "seam/file_ops.h"
#include "tool/lists/import_line.h"

namespace {

// A chunk of the list as one read takes it: no longer than a line may be,
// so that only the line that runs on from a chunk before can be too long.
constexpr size_t kChunk = 64 * 1024;
static_assert(kChunk <= kLongestLine);

// Reads the next chunk of the list straight onto the end of `text`; false
// at the end of the list.
bool ReadChunkOnto(ListReader& list, std::string& text) {
  if (list.Ended) return false;
  const size_t before = text.size();
  // Within the room reserved while there is some, so that the text is
  // never moved: the last read of a list asks for the one byte left over.
  const size_t room = text.capacity() - before;
  const size_t wanted = room > 0 ? std::min(room, kChunk) : kChunk;
  text.resize(before + wanted);
  const ssize_t got = FileOps.Read(list.File, text.data() + before, wanted);
  if (got < 0) list.Error = errno != 0 ? errno : EIO;
  list.Ended = got <= 0;
  text.resize(before + (got > 0 ? static_cast<size_t>(got) : 0));
  return !list.Ended;
}

// The text of a list as it is read: the bytes as they came, line ends and
// all, but for those of lines too long to keep, which go as they come
// (their line end stays, so that each line still ends where the next
// begins).
struct ReadText {
  std::string& Text;
  size_t LineStart = 0;              // where the line not yet ended starts
  bool TooLong = false;              // that line is longer than kLongestLine: its bytes go
  std::vector<size_t> LongStarts;    // where each line too long to keep stands, now empty
};

// Takes in the chunk that the text got from `from` on: ends the line that
// ran on into it, and drops the bytes of that line when it is too long.
void TakeChunk(ReadText& read, size_t from) {
  std::string& text = read.Text;
  const char* chunk = text.data() + from;
  const size_t got = text.size() - from;
  const auto* first_end = static_cast<const char*>(std::memchr(chunk, '\n', got));
  if (first_end == nullptr) {
    if (read.TooLong || text.size() - read.LineStart > kLongestLine) {
      text.resize(read.LineStart);
      read.TooLong = true;
    }
    return;
  }
  const size_t end = from + static_cast<size_t>(first_end - chunk);
  if (read.TooLong || end - read.LineStart > kLongestLine) {
    text.erase(read.LineStart, end - read.LineStart);  // at most two chunks move up
    read.LongStarts.push_back(read.LineStart);
    read.TooLong = false;
  }
  // The lines that begin in this chunk and end in it are shorter than it.
  read.LineStart = text.rfind('\n') + 1;  // near the end: the chunk's last line end
}

// Ends the last line of a list that does not end in a line end; false
// when there is none.
bool EndLastLine(ReadText& read) {
  if (read.TooLong) {
    read.Text.resize(read.LineStart);
    read.LongStarts.push_back(read.LineStart);
    return true;
  }
  return read.Text.size() > read.LineStart;
}

// The line ends among the eight bytes of `word`, as read from the text:
// the high bit of each byte that is one, and of no other.
uint64_t LineEndsIn(uint64_t word) {
  constexpr uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t x = word ^ 0x0A0A0A0A0A0A0A0Aull;  // a line end becomes a zero byte
  return ~(((x & kLowSeven) + kLowSeven) | x | kLowSeven);
}

// The place among eight bytes of the first one that `ends` marks.
size_t FirstMarked(uint64_t ends) {
  if constexpr (std::endian::native == std::endian::little) return size_t(std::countr_zero(ends)) / 8;
  return size_t(std::countl_zero(ends)) / 8;
}

// Calls found(at) for the place of each line end of `text`, in order. Eight
// bytes are looked at together: a list's lines are short, and a search per
// line costs more than the line.
template <typename Found>
void ForEachLineEnd(std::string_view text, Found&& found) {
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    for (uint64_t ends = LineEndsIn(word); ends != 0;) {
      const size_t place = FirstMarked(ends);
      found(at + place);
      ends &= ~(uint64_t{0x80} << (8 * (std::endian::native == std::endian::little ? place : 7 - place)));
    }
  }
  for (; at < text.size(); ++at) {
    if (text[at] == '\n') found(at);
  }
}

// Makes the views of the lines once the text is complete, and names the
// lines too long to keep.
void ViewLinesOf(ListLines& lines, const std::vector<size_t>& long_starts, bool last_line_unended) {
  const std::string_view text = lines.Text;
  size_t count = last_line_unended ? 1 : 0;
  ForEachLineEnd(text, [&count](size_t) { ++count; });
  lines.Lines.clear();
  lines.Lines.reserve(count);
  size_t start = 0;
  auto next_long = long_starts.begin();
  const auto add = [&](size_t end) {
    if (next_long != long_starts.end() && *next_long == start) {
      lines.LongLines.push_back(lines.Lines.size());
      ++next_long;
    }
    lines.Lines.push_back(text.substr(start, end - start));
    start = end + 1;
  };
  ForEachLineEnd(text, add);
  if (last_line_unended) add(text.size());
}

}  // namespace

// Takes the next chunk into the reader; false at the end of the list.
bool Refill(ListReader& list) {
  if (list.Ended) return false;
  list.Chunk.resize(kChunk);
  const ssize_t got = FileOps.Read(list.File, list.Chunk.data(), list.Chunk.size());
  if (got < 0) list.Error = errno != 0 ? errno : EIO;
  list.Ended = got <= 0;
  list.Chunk.resize(got > 0 ? static_cast<size_t>(got) : 0);
  list.At = 0;
  return !list.Ended;
}

// Makes the views of `lines` once its text is complete and in its place
// (a short text lies inside the string, so moving it moves the bytes):
// line k ends where `ends[k]` says.
void ViewLines(ListLines& lines, const std::vector<size_t>& ends) {
  lines.Lines.clear();
  lines.Lines.reserve(ends.size());
  size_t start = 0;
  for (const size_t end : ends) {
    lines.Lines.push_back(std::string_view(lines.Text).substr(start, end - start));
    start = end;
  }
}

// Reads every line into `lines`, the first one without a byte order mark;
// lines too long to keep are left empty and named in LongLines. The list is
// read in chunks straight into the text of its lines: copying each line
// out of a chunk would cost more than the reading, and so would any memory
// touched beyond the text and a view per line.
void ReadAllLines(ListReader& list, bool& failed, ListLines& lines) {
  // Room for the whole file of a list at once: growing by doubling would
  // copy the text and touch twice its memory. Only reserved, never touched
  // beyond what the lines take; a file far larger than any word list (a
  // disk image named by mistake) grows as it is read instead.
  constexpr off_t kLargestReserved = off_t{256} << 20;
  struct stat status {};
  if (FileOps.Stat(list.File, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    // One byte more, for the read that finds the end.
    lines.Text.reserve(static_cast<size_t>(std::min(status.st_size, kLargestReserved)) + 1);
  }
  ReadText read{lines.Text, 0, false, {}};
  lines.Text.append(list.Chunk, list.At);  // the chunk read before, to look for a UTF-16 mark
  size_t from = 0;
  do {
    if (list.CarriageReturnEnds) std::replace(lines.Text.begin() + from, lines.Text.end(), '\r', '\n');
    TakeChunk(read, from);
    from = lines.Text.size();
  } while (ReadChunkOnto(list, lines.Text));
  const bool last_line_unended = EndLastLine(read);
  failed = list.Error != 0;
  ViewLinesOf(lines, read.LongStarts, last_line_unended);
  if (!lines.Lines.empty()) lines.Lines[0] = WithoutByteOrderMark(lines.Lines[0]);
}

// Splits UTF-8 text into `lines` without their line ends, as ReadAllLines
// does: lines too long to keep are left empty and named in LongLines.
void SplitLines(const std::string& text, ListLines& lines) {
  std::vector<size_t> ends;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    if (end - at > kLongestLine) {
      lines.LongLines.push_back(ends.size());
    } else {
      lines.Text.append(text, at, end - at);
    }
    ends.push_back(lines.Text.size());
    at = end + 1;
  }
  ViewLines(lines, ends);
}
