#include "tool/imports/word_list.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/utf8.h"
#include "tool/lists/list_kind.h"
#include "tool/lists/list_lines.h"
#include "tool/lists/utf16_text.h"
#include "tool/work_in_parts.h"

namespace {

// Whether every line is UTF-8, told by one look at the text that holds
// them all: the bytes between the lines are line ends or a byte order
// mark, so the text is UTF-8 exactly when each line is, unless a line
// begins inside a character, which only lines cut apart without a line end
// between them could.
bool AllLinesUtf8(const ListLines& lines) {
  for (const std::string_view line : lines.Lines) {
    if (!line.empty() && IsUtf8Continuation(static_cast<unsigned char>(line[0]))) return false;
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

// Keeps the pair that `line` gave, its words written over the line's own
// bytes in `text`, which holds the line and which no one reads again once
// the line is read; words that would not fit there go to SpilledWords.
void AddListedPair(const ListLine& read, std::string_view line, char* text, int number, CheckedList& checked) {
  const ImportedPair& pair = read.Pair;
  const size_t words = pair.Esperanto.size() + pair.German.size();
  const bool spilled = words > line.size();
  size_t at = checked.SpilledWords.size();
  if (spilled) {
    checked.SpilledWords += pair.Esperanto;
    checked.SpilledWords += pair.German;
  } else {
    at = static_cast<size_t>(line.data() - text);
    std::memmove(text + at, pair.Esperanto.data(), pair.Esperanto.size());
    std::memmove(text + at + pair.Esperanto.size(), pair.German.data(), pair.German.size());
  }
  checked.Pairs.push_back({number, at, static_cast<uint16_t>(pair.Esperanto.size()),
                           static_cast<uint16_t>(pair.German.size()), static_cast<uint8_t>(pair.LevelDE),
                           static_cast<uint8_t>(pair.LevelED), read.Deleted, spilled});
}

// Checks lines [range.First, range.End) of `list` into `checked`: their
// pairs, refusals and counts, after what `checked` holds already; the
// pairs' words go over their lines' bytes in the list's text `text`, which
// parts side by side share, each writing its own lines only.
void CheckLineRange(const ListLines& list, const ListDialect& dialect, const ListOptions& options,
                    const WordWidths& widths, PartRange range, char* text, CheckedList& checked) {
  // Room for a pair per line at once: growing by doubling would touch
  // twice the memory, and a list of tens of thousands of pairs is megabytes.
  checked.Pairs.reserve(checked.Pairs.size() + (range.End - range.First));
  const std::vector<std::string_view>& lines = list.Lines;
  const std::vector<size_t>& long_lines = list.LongLines;
  ListLineScratch scratch;
  ListLine read;  // one for all lines, its words' buffers kept
  for (size_t k = range.First; k < range.End; ++k) {
    if (IsCommentLine(lines[k])) continue;
    if (std::binary_search(long_lines.begin(), long_lines.end(), k)) continue;
    const int number = static_cast<int>(k + 1);
    ReadListLine(lines[k], dialect, options.Words, widths, options.StartLevel, scratch, read);
    checked.OtherColumnLines += read.OtherColumns ? 1 : 0;
    checked.XSystemWords += read.Spellings.XSystem ? 1 : 0;
    checked.HSystemWords += read.Spellings.HSystem ? 1 : 0;
    checked.LostLetterWords += read.Spellings.LostLetters ? 1 : 0;
    checked.LetterWords += read.Spellings.Letters ? 1 : 0;
    if (read.Pair.Verdict == ImportVerdict::kRejected) {
      checked.Refusals.push_back({number, read.Pair.Problem});
    } else if (read.Pair.Verdict == ImportVerdict::kPair) {
      AddListedPair(read, lines[k], text, number, checked);
      CountPairLanguages(read.Languages, read.Spellings.Letters, checked.Languages);
      checked.DroppedFromHtml += read.DroppedFromHtml;
    }
  }
}

// Appends what a later part of the lines gave to what the lines before it gave.
void JoinPart(CheckedList& part, CheckedList& checked) {
  const size_t spilled_before = checked.SpilledWords.size();
  for (ListedPair pair : part.Pairs) {
    if (pair.Spilled) pair.At += spilled_before;
    checked.Pairs.push_back(pair);
  }
  checked.SpilledWords += part.SpilledWords;
  for (LineRefusal& refusal : part.Refusals) checked.Refusals.push_back(std::move(refusal));
  checked.OtherColumnLines += part.OtherColumnLines;
  checked.DroppedFromHtml += part.DroppedFromHtml;
  JoinListLanguages(part.Languages, checked.Languages);
  checked.XSystemWords += part.XSystemWords;
  checked.HSystemWords += part.HSystemWords;
  checked.LostLetterWords += part.LostLetterWords;
  checked.LetterWords += part.LetterWords;
}

// A part of a long list: fewer lines would not pay for starting a thread.
constexpr size_t kLeastLinesPerPart = 4096;

// Checks the pair lines of `list`. Every line is judged on its own, so a
// long list is checked in parts side by side (tool/work_in_parts.h):
// the first part into `checked` itself, each later one into a list of its
// own that is joined on in order. The list's text then holds the pairs'
// words, and becomes the checked list's Words.
void CheckLines(ListLines& list, const ListDialect& dialect, const ListOptions& options, const WordWidths& widths,
                CheckedList& checked) {
  const size_t first = std::min(dialect.FirstPairLine, list.Lines.size()), end = list.Lines.size();
  const size_t parts = PartsFor(end - first, kLeastLinesPerPart);
  char* const text = list.Text.data();
  if (parts == 1) {
    CheckLineRange(list, dialect, options, widths, {first, end}, text, checked);
  } else {
    checked.Pairs.reserve(checked.Pairs.size() + (end - first));
    std::vector<CheckedList> later(parts - 1);
    RunParts(parts, [&](size_t part) {
      CheckedList& into = part == 0 ? checked : later[part - 1];
      CheckLineRange(list, dialect, options, widths, NthPart(first, end, parts, part), text, into);
    });
    for (CheckedList& part : later) JoinPart(part, checked);
  }
  list.Lines.clear();  // their bytes hold words now
  checked.Words = std::move(list.Text);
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

// Decodes the lines (DecodeLines) and decides their dialect, which counts
// only when every line could be decoded. The lines of a UTF-8 list only
// need checking, which leaves them as they are: the two then go side by
// side, as neither changes what the other reads.
ListDialect DecodeAndDecideDialect(ListLines& lines, const ListOptions& options, CheckedList& checked) {
  // On one processor the two would only take turns.
  if (options.Encoding != ListEncoding::kUtf8 || PartsFor(lines.Lines.size(), kLeastLinesPerPart) < 2) {
    DecodeLines(lines, options.Encoding, checked);
    return checked.UndecodableLines > 0 ? ListDialect{} : DecideDialect(lines.Lines, options.Dialect);
  }
  ListDialect dialect;
  RunParts(2, [&](size_t part) {
    if (part == 0) {
      DecodeLines(lines, options.Encoding, checked);
    } else {
      dialect = DecideDialect(lines.Lines, options.Dialect);
    }
  });
  return dialect;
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
  const ListDialect dialect = DecodeAndDecideDialect(lines, options, checked);
  if (checked.UndecodableLines > 0) {
    // Lines read as UTF-8 are the bytes of the list still, decoded or not.
    if (options.Encoding == ListEncoding::kUtf8) checked.Readers = EncodingsThatRead(lines.Lines, options.Encoding);
    InListOrder(checked.Refusals);
    return checked;
  }
  checked.ColumnsChosen = dialect.ColumnsChosen;
  checked.ColumnsDisagreement = dialect.ColumnsDisagreement;
  checked.UnknownColumns = dialect.UnknownColumns;
  if (!dialect.Problem.empty()) {
    checked.ListProblem = dialect.Problem;
    return checked;
  }
  CheckLines(lines, dialect, options, widths, checked);
  InListOrder(checked.Refusals);
  checked.ColumnsReversed = dialect.ColumnsByPlace && !options.AsWritten && ColumnsSeemReversed(checked.Languages);
  // A table's own export holds its words as the table held them: they come back so.
  checked.OwnExport = dialect.OwnExport;
  checked.WrittenOtherwise = !options.AsWritten && !dialect.OwnExport &&
                             (checked.XSystemWords > 0 || checked.LostLetterWords > 0);
  return checked;
}

}  // namespace

CheckedList CheckUtf16WordList(ListReader& list, Utf16Order order, ListOptions options, const WordWidths& widths) {
  std::string bytes = list.Chunk.substr(list.At + 2);
  while (Refill(list)) bytes += list.Chunk;
  Utf16Transcript transcript = TranscodeUtf16(bytes, order);
  CheckedList checked;
  if (transcript.FaultLine != 0) {
    checked.Refusals.push_back({transcript.FaultLine, transcript.Fault});
    checked.UndecodableLines = 1;
  } else {
    options.Encoding = ListEncoding::kUtf8;
    if (EndsLinesInCarriageReturns(transcript.Utf8)) {
      std::replace(transcript.Utf8.begin(), transcript.Utf8.end(), '\r', '\n');
    }
    ListLines lines;
    SplitLines(transcript.Utf8, lines);
    checked = CheckLinesRead(lines, options, widths, CheckedList{});
  }
  checked.EncodingRead = "UTF-16";
  checked.Utf16 = true;
  checked.ReadFailed = checked.ReadFailed || list.Reading.Error != 0;
  return checked;
}

CheckedList CheckWordListText(const std::string& text, const ListOptions& options, const WordWidths& widths) {
  ListLines lines;
  SplitLines(text, lines);
  ListOptions utf8 = options;
  utf8.Encoding = ListEncoding::kUtf8;
  return CheckLinesRead(lines, utf8, widths, CheckedList{});
}

CheckedList CheckTextWordList(ListReader& list, const ListOptions& options, const WordWidths& widths) {
  CheckedList checked;
  ListLines lines;
  ReadAllLines(list, checked.ReadFailed, lines);
  return CheckLinesRead(lines, options, widths, std::move(checked));
}
