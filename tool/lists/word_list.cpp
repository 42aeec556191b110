#include "tool/lists/word_list.h"

#include <algorithm>

namespace {

// The longest line kept: more than a record of any word table holds (its
// record length is 16 bits), so no line that could be a pair is lost. A
// longer line is read on to its end and refused, so that a list without
// line ends (a device, a binary file) never fills the memory.
constexpr size_t kLongestLine = 64 * 1024;

// Reads one line into `line`, without its line end, in chunks; the bytes
// beyond kLongestLine are dropped and `too_long` set. False at the end of
// the list.
bool ReadBoundedLine(std::istream& list, std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  bool any = false;
  char chunk[4096];
  for (;;) {
    list.get(chunk, sizeof chunk, '\n');
    const auto got = static_cast<size_t>(list.gcount());
    any = any || got > 0;
    const size_t kept = std::min(got, kLongestLine - line.size());
    line.append(chunk, kept);
    too_long = too_long || kept < got;
    if (list.bad() || list.eof()) return any;
    // Nothing taken: the line end is next (an empty line or a chunk's end).
    if (list.fail()) list.clear();
    if (list.peek() == '\n') {
      list.ignore();
      return true;
    }
  }
}

// Reads every line, the first one without a byte order mark; the numbers
// (from 0) of lines too long to keep go into `long_lines`, their text empty.
std::vector<std::string> ReadAllLines(std::istream& list, bool& failed, std::vector<size_t>& long_lines) {
  std::vector<std::string> lines;
  std::string line;
  bool too_long = false;
  while (ReadBoundedLine(list, line, too_long)) {
    if (too_long) {
      long_lines.push_back(lines.size());
      line.clear();
    }
    lines.push_back(std::move(line));
  }
  failed = list.bad();
  if (!lines.empty()) lines[0] = std::string(WithoutByteOrderMark(lines[0]));
  return lines;
}

// Decodes every line in place; each line that cannot be decoded is refused.
void DecodeLines(std::vector<std::string>& lines, ListEncoding encoding, CheckedList& checked) {
  std::string utf8;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string problem = DecodeListLine(lines[k], encoding, utf8);
    if (problem.empty()) {
      lines[k].swap(utf8);
    } else {
      checked.Refusals.push_back({static_cast<int>(k + 1), problem});
      ++checked.UndecodableLines;
    }
  }
}

void CheckLines(const std::vector<std::string>& lines, const std::vector<size_t>& long_lines,
                const ListDialect& dialect, const ListOptions& options, const WordWidths& widths,
                CheckedList& checked) {
  for (size_t k = dialect.FirstPairLine; k < lines.size(); ++k) {
    if (IsCommentLine(lines[k])) continue;
    if (std::binary_search(long_lines.begin(), long_lines.end(), k)) continue;
    const int number = static_cast<int>(k + 1);
    const ListLine read = ReadListLine(lines[k], dialect, options.Words, widths, options.StartLevel);
    checked.OtherColumnLines += read.OtherColumns ? 1 : 0;
    checked.XSystemWords += read.XSystemLeft ? 1 : 0;
    if (read.Pair.Verdict == ImportVerdict::kRejected) {
      checked.Refusals.push_back({number, read.Pair.Problem});
    } else if (read.Pair.Verdict == ImportVerdict::kPair) {
      checked.Pairs.push_back({number, read.Pair, read.Deleted});
    }
  }
}

// The long lines were refused as they were read, the others as they were checked.
void InListOrder(std::vector<LineRefusal>& refusals) {
  std::stable_sort(refusals.begin(), refusals.end(),
                   [](const LineRefusal& a, const LineRefusal& b) { return a.Line < b.Line; });
}

}  // namespace

CheckedList CheckWordList(std::istream& list, const ListOptions& options, const WordWidths& widths) {
  CheckedList checked;
  std::vector<size_t> long_lines;
  std::vector<std::string> lines = ReadAllLines(list, checked.ReadFailed, long_lines);
  for (const size_t k : long_lines) {
    checked.Refusals.push_back({static_cast<int>(k + 1), "the line is longer than " + std::to_string(kLongestLine) +
                                                             " bytes, more than a word table holds"});
  }
  DecodeLines(lines, options.Encoding, checked);
  if (checked.UndecodableLines > 0) {
    InListOrder(checked.Refusals);
    return checked;
  }
  const ListDialect dialect = DecideDialect(lines, options.Dialect);
  checked.ColumnsChosen = dialect.ColumnsChosen;
  if (!dialect.Problem.empty()) {
    checked.ListProblem = dialect.Problem;
    return checked;
  }
  CheckLines(lines, long_lines, dialect, options, widths, checked);
  InListOrder(checked.Refusals);
  return checked;
}
