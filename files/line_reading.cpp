#include "files/line_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "seam/file_ops.h"

bool ReadChunkOnto(LineReading& reading, std::string& text) {
  if (!reading.Start.empty()) {
    text += reading.Start;
    reading.Start.clear();
    return true;
  }
  if (reading.Ended) return false;
  const size_t before = text.size();
  // The last read of a file reserved for whole asks for the one byte left.
  const size_t room = text.capacity() - before;
  const size_t wanted = room > 0 ? std::min(room, kLineChunkBytes) : kLineChunkBytes;
  text.resize(before + wanted);
  ssize_t got = 0;
  do {
    got = reading.Positional ? FileOps.ReadAt(reading.File, text.data() + before, wanted, off_t(reading.BytesRead))
                             : FileOps.Read(reading.File, text.data() + before, wanted);
  } while (got < 0 && errno == EINTR);
  if (got < 0) reading.Error = errno != 0 ? errno : EIO;
  const size_t taken = got > 0 ? size_t(got) : 0;
  text.resize(before + taken);
  reading.BytesRead += taken;
  reading.TooLarge = reading.BytesRead > reading.LargestFile;
  reading.Ended = got <= 0 || reading.TooLarge;
  return !reading.Ended;
}

bool ForEachFileLine(LineReading& reading, const std::function<bool(const FileLine&)>& line) {
  std::string text;
  text.reserve(kLineChunkBytes + reading.LongestLine + 1);
  LinesInText lines;
  bool go_on = true;
  const auto hand_out = [&](size_t start, size_t end, bool too_long) {
    if (!go_on) return;
    go_on = line(FileLine{lines.Number, std::string_view(text).substr(start, end - start), too_long});
  };
  while (go_on && ReadChunkOnto(reading, text)) {
    // Before the line not yet ended no line end stands: the look for the
    // next starts there. Only that line's bytes are kept for the next chunk.
    TakeLines(text, lines.LineStart, reading.LongestLine, lines, hand_out);
    text.erase(0, lines.LineStart);
    lines.LineStart = 0;
  }
  if (reading.Error != 0 || reading.TooLarge) return false;
  if (go_on) EndLastLine(text, reading.LongestLine, lines, hand_out);
  return true;
}
