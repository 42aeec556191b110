#include "tool/lists/word_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cerrno>
#include <sys/stat.h>
#include <utility>

#include "seam/file_ops.h"
#include "tool/lists/utf16_text.h"
#include "tool/lists/work_in_parts.h"

namespace {

// The longest line kept: more than a record of any word table holds (its
// record length is 16 bits), so no line that could be a pair is lost. A
// longer line is read on to its end and refused, so that a list without
// line ends (a device, a binary file) never fills the memory.
constexpr size_t kLongestLine = 64 * 1024;

// The list file as it is read through the file services, a chunk at a time.
struct ListReader {
  int File;           // the open list, read from where it stands
  std::string Chunk;  // the bytes of the latest read
  size_t At = 0;      // the first byte of Chunk not yet taken
  int Error = 0;      // the errno of a read that failed, which ends the list
  bool Ended = false;  // the file has no more bytes, or a read failed
};

// Takes the next chunk into the reader; false at the end of the list.
bool Refill(ListReader& list) {
  if (list.Ended) return false;
  list.Chunk.resize(64 * 1024);
  const ssize_t got = FileOps.Read(list.File, list.Chunk.data(), list.Chunk.size());
  if (got < 0) list.Error = errno != 0 ? errno : EIO;
  list.Ended = got <= 0;
  list.Chunk.resize(got > 0 ? static_cast<size_t>(got) : 0);
  list.At = 0;
  return !list.Ended;
}

// The lines of a list, read whole: views into one buffer of their bytes
// instead of a string each, which would cost an allocation a line and
// scatter the lines over the memory.
struct ListLines {
  std::string Text;                     // the bytes of the lines, one after another, without line ends
  std::vector<std::string_view> Lines;  // each line, in Text
  std::vector<size_t> LongLines;        // the numbers (from 0) of lines too long to keep, their text empty
};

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
    TakeChunk(read, from);
    from = lines.Text.size();
  } while (ReadChunkOnto(list, lines.Text));
  const bool last_line_unended = EndLastLine(read);
  failed = list.Error != 0;
  ViewLinesOf(lines, read.LongStarts, last_line_unended);
  if (!lines.Lines.empty()) lines.Lines[0] = WithoutByteOrderMark(lines.Lines[0]);
}

// Whether every line is UTF-8, told by one look at the text that holds
// them all: the bytes between the lines are line ends or a byte order
// mark, so the text is UTF-8 exactly when each line is, unless a line
// begins inside a character, which only lines cut apart without a line end
// between them could.
bool AllLinesUtf8(const ListLines& lines) {
  for (const std::string_view line : lines.Lines) {
    if (!line.empty() && (static_cast<unsigned char>(line[0]) & 0xC0) == 0x80) return false;
  }
  return Utf8LineProblem(lines.Text).empty();
}

// Decodes every line; each line that cannot be decoded is refused. A
// UTF-8 list's lines only need checking: copying them would cost more than
// all the rest of their decoding. The lines of another encoding get a new
// text; one that cannot be decoded keeps its bytes there.
void DecodeLines(ListLines& lines, ListEncoding encoding, CheckedList& checked) {
  const auto refuse = [&checked](size_t k, const std::string& problem) {
    checked.Refusals.push_back({static_cast<int>(k + 1), problem});
    ++checked.UndecodableLines;
  };
  if (encoding == ListEncoding::kUtf8) {
    if (AllLinesUtf8(lines)) return;
    for (size_t k = 0; k < lines.Lines.size(); ++k) {
      if (const std::string problem = Utf8LineProblem(lines.Lines[k]); !problem.empty()) refuse(k, problem);
    }
    return;
  }
  std::string text;
  text.reserve(lines.Text.size());
  std::vector<size_t> ends;
  ends.reserve(lines.Lines.size());
  std::string utf8;
  for (size_t k = 0; k < lines.Lines.size(); ++k) {
    const std::string problem = DecodeListLine(lines.Lines[k], encoding, utf8);
    if (!problem.empty()) refuse(k, problem);
    text += problem.empty() ? std::string_view(utf8) : lines.Lines[k];
    ends.push_back(text.size());
  }
  lines.Text = std::move(text);
  ViewLines(lines, ends);
}

// Keeps the pair that line `number` gave.
void AddListedPair(const ListLine& read, int number, CheckedList& checked) {
  const ImportedPair& pair = read.Pair;
  checked.Pairs.push_back({number, checked.Words.size(), static_cast<uint16_t>(pair.Esperanto.size()),
                           static_cast<uint16_t>(pair.German.size()), static_cast<uint8_t>(pair.LevelDE),
                           static_cast<uint8_t>(pair.LevelED), read.Deleted});
  checked.Words += pair.Esperanto;
  checked.Words += pair.German;
}

// The bytes that lines [range.First, range.End) of `list` take in its text.
size_t TextBytesOf(const ListLines& list, PartRange range) {
  if (range.First >= range.End) return 0;
  const std::string_view first = list.Lines[range.First], last = list.Lines[range.End - 1];
  return static_cast<size_t>(last.data() + last.size() - first.data());
}

// Checks lines [range.First, range.End) of `list` into `checked`: their
// pairs, words, refusals and counts, after what `checked` holds already.
void CheckLineRange(const ListLines& list, const ListDialect& dialect, const ListOptions& options,
                    const WordWidths& widths, PartRange range, CheckedList& checked) {
  // Room for a pair per line at once: growing by doubling would touch
  // twice the memory, and a list of tens of thousands of pairs is megabytes.
  // The words are never longer than their lines: room reserved once is
  // never moved, and only touched as the words come.
  checked.Pairs.reserve(checked.Pairs.size() + (range.End - range.First));
  checked.Words.reserve(checked.Words.size() + TextBytesOf(list, range));
  const std::vector<std::string_view>& lines = list.Lines;
  const std::vector<size_t>& long_lines = list.LongLines;
  ListLineScratch scratch;
  for (size_t k = range.First; k < range.End; ++k) {
    if (IsCommentLine(lines[k])) continue;
    if (std::binary_search(long_lines.begin(), long_lines.end(), k)) continue;
    const int number = static_cast<int>(k + 1);
    ListLine read = ReadListLine(lines[k], dialect, options.Words, widths, options.StartLevel, scratch);
    checked.OtherColumnLines += read.OtherColumns ? 1 : 0;
    checked.XSystemWords += read.Spellings.XSystem ? 1 : 0;
    checked.HSystemWords += read.Spellings.HSystem ? 1 : 0;
    checked.LostLetterWords += read.Spellings.LostLetters ? 1 : 0;
    checked.LetterWords += read.Spellings.Letters ? 1 : 0;
    if (read.Pair.Verdict == ImportVerdict::kRejected) {
      checked.Refusals.push_back({number, read.Pair.Problem});
    } else if (read.Pair.Verdict == ImportVerdict::kPair) {
      AddListedPair(read, number, checked);
    }
  }
}

// Appends what a later part of the lines gave to what the lines before it gave.
void JoinPart(CheckedList& part, CheckedList& checked) {
  const size_t words_before = checked.Words.size();
  for (ListedPair pair : part.Pairs) {
    pair.At += words_before;
    checked.Pairs.push_back(pair);
  }
  checked.Words += part.Words;
  for (LineRefusal& refusal : part.Refusals) checked.Refusals.push_back(std::move(refusal));
  checked.OtherColumnLines += part.OtherColumnLines;
  checked.XSystemWords += part.XSystemWords;
  checked.HSystemWords += part.HSystemWords;
  checked.LostLetterWords += part.LostLetterWords;
  checked.LetterWords += part.LetterWords;
}

// A part of a long list: fewer lines would not pay for starting a thread.
constexpr size_t kLeastLinesPerPart = 4096;

// Checks the pair lines of `list`. Every line is judged on its own, so a
// long list is checked in parts side by side (tool/lists/work_in_parts.h):
// the first part into `checked` itself, each later one into a list of its
// own that is joined on in order.
void CheckLines(const ListLines& list, const ListDialect& dialect, const ListOptions& options, const WordWidths& widths,
                CheckedList& checked) {
  const size_t first = std::min(dialect.FirstPairLine, list.Lines.size()), end = list.Lines.size();
  const size_t parts = PartsFor(end - first, kLeastLinesPerPart);
  if (parts == 1) {
    CheckLineRange(list, dialect, options, widths, {first, end}, checked);
    return;
  }
  checked.Pairs.reserve(checked.Pairs.size() + (end - first));
  checked.Words.reserve(checked.Words.size() + TextBytesOf(list, {first, end}));
  std::vector<CheckedList> later(parts - 1);
  RunParts(parts, [&](size_t part) {
    CheckLineRange(list, dialect, options, widths, NthPart(first, end, parts, part), part == 0 ? checked : later[part - 1]);
  });
  for (CheckedList& part : later) JoinPart(part, checked);
}

// The long lines were refused as they were read, the others as they were checked.
void InListOrder(std::vector<LineRefusal>& refusals) {
  std::stable_sort(refusals.begin(), refusals.end(),
                   [](const LineRefusal& a, const LineRefusal& b) { return a.Line < b.Line; });
}

bool HoldsBeyondAscii(const std::vector<std::string_view>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  });
}

// What the bytes of a list not read as UTF-8 tell before they are decoded:
// which other encodings read it, whether it is UTF-8 after all (whose
// letters the encoding given turns into others), and, for Latin-1, the
// lines that hold its control characters, which code page 1252 reads as
// „ “ – €.
void JudgeSingleByteList(const std::vector<std::string_view>& lines, ListEncoding encoding, CheckedList& checked) {
  if (encoding == ListEncoding::kUtf8) return;
  checked.Readers = EncodingsThatRead(lines, encoding);
  const auto& readers = checked.Readers;
  const bool utf8 = std::find(readers.begin(), readers.end(), ListEncoding::kUtf8) != readers.end();
  checked.Utf8ReadOtherwise = utf8 && HoldsBeyondAscii(lines);
  if (encoding != ListEncoding::kLatin1) return;
  for (const std::string_view line : lines) checked.Latin1ControlLines += HoldsLatin1Controls(line) ? 1 : 0;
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

// What the lines of a list, read whole, hold: their refusals and pairs.
CheckedList CheckLinesRead(ListLines& lines, const ListOptions& options, const WordWidths& widths,
                           CheckedList checked) {
  checked.Encoding = options.Encoding;
  checked.EncodingRead = EncodingTitle(options.Encoding);
  JudgeSingleByteList(lines.Lines, options.Encoding, checked);
  for (const size_t k : lines.LongLines) {
    checked.Refusals.push_back({static_cast<int>(k + 1), "the line is longer than " + std::to_string(kLongestLine) +
                                                             " bytes, more than a word table holds"});
  }
  DecodeLines(lines, options.Encoding, checked);
  if (checked.UndecodableLines > 0) {
    // Lines read as UTF-8 are the bytes of the list still, decoded or not.
    if (options.Encoding == ListEncoding::kUtf8) checked.Readers = EncodingsThatRead(lines.Lines, options.Encoding);
    InListOrder(checked.Refusals);
    return checked;
  }
  const ListDialect dialect = DecideDialect(lines.Lines, options.Dialect);
  checked.ColumnsChosen = dialect.ColumnsChosen;
  checked.ColumnsDisagreement = dialect.ColumnsDisagreement;
  if (!dialect.Problem.empty()) {
    checked.ListProblem = dialect.Problem;
    return checked;
  }
  CheckLines(lines, dialect, options, widths, checked);
  InListOrder(checked.Refusals);
  return checked;
}

// A UTF-16 list, whatever --encoding says: its byte-order mark is sure.
// Its text is read whole (UTF-16 has no line end of one byte to read up
// to), then checked as the UTF-8 it stands for.
CheckedList CheckUtf16WordList(ListReader& list, Utf16Order order, ListOptions options, const WordWidths& widths) {
  std::string bytes = list.Chunk.substr(list.At + 2);
  while (Refill(list)) bytes += list.Chunk;
  const Utf16Transcript transcript = TranscodeUtf16(bytes, order);
  CheckedList checked;
  if (transcript.FaultLine != 0) {
    checked.Refusals.push_back({transcript.FaultLine, transcript.Fault});
    checked.UndecodableLines = 1;
  } else {
    options.Encoding = ListEncoding::kUtf8;
    ListLines lines;
    SplitLines(transcript.Utf8, lines);
    checked = CheckLinesRead(lines, options, widths, CheckedList{});
  }
  checked.EncodingRead = "UTF-16";
  checked.Utf16 = true;
  checked.ReadFailed = checked.ReadFailed || list.Error != 0;
  return checked;
}

}  // namespace

CheckedList CheckWordList(int list, const ListOptions& options, const WordWidths& widths) {
  ListReader reader{list, {}};
  Refill(reader);
  if (const Utf16Order order = Utf16MarkOf(reader.Chunk); order != Utf16Order::kNone) {
    return CheckUtf16WordList(reader, order, options, widths);
  }
  CheckedList checked;
  ListLines lines;
  ReadAllLines(reader, checked.ReadFailed, lines);
  return CheckLinesRead(lines, options, widths, std::move(checked));
}
