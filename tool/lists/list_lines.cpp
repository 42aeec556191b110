#include "tool/lists/list_lines.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "seam/file_ops.h"
#include "tool/lists/import_line.h"

namespace {

// Where each line of a text read by TakeLines ends, and which are too long.
struct LineEnds {
  std::vector<size_t> Ends;       // per line: the place of its line end, or of the text's end
  std::vector<size_t>& LongLines;  // the numbers (from 0) of lines too long to keep
};

// Takes the lines that end in `text` from `from` on into `ends`; the last
// line without its line end is EndListText's.
void TakeListLines(std::string& text, size_t from, LinesInText& lines, LineEnds& ends) {
  TakeLines(text, from, kLongestLine, lines, [&ends](size_t, size_t end, bool too_long) {
    if (too_long) ends.LongLines.push_back(ends.Ends.size());
    ends.Ends.push_back(end);
  });
}

void EndListText(std::string& text, LinesInText& lines, LineEnds& ends) {
  EndLastLine(text, kLongestLine, lines, [&ends](size_t, size_t end, bool too_long) {
    if (too_long) ends.LongLines.push_back(ends.Ends.size());
    ends.Ends.push_back(end);
  });
}

// Makes the views of the lines once the text is complete: line k ends at
// ends[k], and the next starts after its line end.
void ViewLinesBetweenEnds(ListLines& lines, const std::vector<size_t>& ends) {
  lines.Lines.clear();
  lines.Lines.reserve(ends.size());
  const std::string_view text = lines.Text;
  size_t start = 0;
  for (const size_t end : ends) {
    lines.Lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

ListReader ListReaderOf(int file) {
  ListReader reader;
  reader.Reading.File = file;
  reader.Reading.LongestLine = kLongestLine;
  return reader;
}

bool Refill(ListReader& list) {
  list.Chunk.clear();
  list.Chunk.reserve(kLineChunkBytes);  // a chunk whole, whatever was kept before
  list.At = 0;
  return ReadChunkOnto(list.Reading, list.Chunk);
}

void ViewLines(ListLines& lines, const std::vector<size_t>& ends) {
  lines.Lines.clear();
  lines.Lines.reserve(ends.size());
  size_t start = 0;
  for (const size_t end : ends) {
    lines.Lines.push_back(std::string_view(lines.Text).substr(start, end - start));
    start = end;
  }
}

void ReadAllLines(ListReader& list, bool& failed, ListLines& lines) {
  // Room for the whole file of a list at once: growing by doubling would
  // copy the text and touch twice its memory. Only reserved, never touched
  // beyond what the lines take; a file far larger than any word list (a
  // disk image named by mistake) grows as it is read instead.
  constexpr off_t kLargestReserved = off_t{256} << 20;
  constexpr size_t kShortLine = 8;  // bytes: two short words, a separator and the line end
  struct stat status {};
  LinesInText state;
  LineEnds ends{{}, lines.LongLines};
  if (FileOps.Stat(list.Reading.File, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    // One byte more, for the read that finds the end.
    const auto reserved = static_cast<size_t>(std::min(status.st_size, kLargestReserved)) + 1;
    lines.Text.reserve(reserved);
    // And the ends of as many lines as a list of short lines holds, also
    // only reserved: grown by doubling they would be copied and touched
    // twice over. A list of shorter lines still grows them.
    ends.Ends.reserve(reserved / kShortLine + 1);
  }
  lines.Text.append(list.Chunk, list.At);  // the chunk read before, to judge what the file is
  size_t from = 0;
  do {
    if (list.CarriageReturnEnds) std::replace(lines.Text.begin() + long(from), lines.Text.end(), '\r', '\n');
    TakeListLines(lines.Text, from, state, ends);
    from = lines.Text.size();
  } while (ReadChunkOnto(list.Reading, lines.Text));
  EndListText(lines.Text, state, ends);
  failed = list.Reading.Error != 0;
  ViewLinesBetweenEnds(lines, ends.Ends);
  if (!lines.Lines.empty()) lines.Lines[0] = WithoutByteOrderMark(lines.Lines[0]);
}

void SplitLines(const std::string& text, ListLines& lines) {
  lines.Text = text;
  LinesInText state;
  LineEnds ends{{}, lines.LongLines};
  TakeListLines(lines.Text, 0, state, ends);
  EndListText(lines.Text, state, ends);
  ViewLinesBetweenEnds(lines, ends.Ends);
}
