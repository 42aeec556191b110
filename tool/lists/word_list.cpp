#include "tool/lists/word_list.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <utility>

#include "seam/file_ops.h"
#include "tool/lists/utf16_text.h"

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

// Reads one line onto the end of `text`, without its line end, in chunks;
// the bytes beyond kLongestLine are dropped and `too_long` set. False at the
// end of the list.
bool ReadBoundedLine(ListReader& list, std::string& text, bool& too_long) {
  const size_t start = text.size();
  too_long = false;
  bool any = false;
  for (;;) {
    if (list.At == list.Chunk.size() && !Refill(list)) return any;
    const size_t end = std::min(list.Chunk.find('\n', list.At), list.Chunk.size());
    const size_t got = end - list.At;
    const size_t kept = std::min(got, kLongestLine - (text.size() - start));
    text.append(list.Chunk, list.At, kept);
    too_long = too_long || kept < got;
    any = true;
    list.At = end;
    if (end < list.Chunk.size()) {
      list.At += 1;  // the line end
      return true;
    }
  }
}

// Reads every line into `lines`, the first one without a byte order mark;
// lines too long to keep are left empty and named in LongLines.
void ReadAllLines(ListReader& list, bool& failed, ListLines& lines) {
  // Room for the whole file of a list at once: growing by doubling would
  // copy the text and touch twice its memory. Only reserved, never touched
  // beyond what the lines take; a file far larger than any word list (a
  // disk image named by mistake) grows as it is read instead.
  constexpr off_t kLargestReserved = off_t{256} << 20;
  struct stat status {};
  if (FileOps.Stat(list.File, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    lines.Text.reserve(static_cast<size_t>(std::min(status.st_size, kLargestReserved)));
  }
  std::vector<size_t> ends;
  bool too_long = false;
  while (ReadBoundedLine(list, lines.Text, too_long)) {
    if (too_long) {
      lines.LongLines.push_back(ends.size());
      lines.Text.resize(ends.empty() ? 0 : ends.back());  // its bytes kept so far
    }
    ends.push_back(lines.Text.size());
  }
  failed = list.Error != 0;
  ViewLines(lines, ends);
  if (!lines.Lines.empty()) lines.Lines[0] = WithoutByteOrderMark(lines.Lines[0]);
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

void CheckLines(const ListLines& list, const ListDialect& dialect, const ListOptions& options, const WordWidths& widths,
                CheckedList& checked) {
  // Room for a pair per line at once: growing by doubling would touch
  // twice the memory, and a list of tens of thousands of pairs is megabytes.
  const std::vector<std::string_view>& lines = list.Lines;
  const std::vector<size_t>& long_lines = list.LongLines;
  checked.Pairs.reserve(lines.size());
  // The words are never longer than their lines: room reserved once is
  // never moved, and only touched as the words come.
  checked.Words.reserve(list.Text.size());
  ListLineScratch scratch;
  for (size_t k = dialect.FirstPairLine; k < lines.size(); ++k) {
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
