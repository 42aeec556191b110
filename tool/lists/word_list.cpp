#include "tool/lists/word_list.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// The longest line kept: more than a record of any word table holds (its
// record length is 16 bits), so no line that could be a pair is lost. A
// longer line is read on to its end and refused, so that a list without
// line ends (a device, a binary file) never fills the memory.
constexpr size_t kLongestLine = 64 * 1024;

// Reads every line, the first one without a byte order mark; the numbers
// (from 0) of lines too long to keep go into `long_lines`, their text
// empty. The list is read in large chunks and cut at its line ends; the
// bytes of a line beyond kLongestLine are dropped as they come, and a last
// line without its line end counts when it holds anything.
std::vector<std::string> ReadAllLines(std::istream& list, bool& failed, std::vector<size_t>& long_lines) {
  std::vector<std::string> lines;
  std::string line;
  bool too_long = false;
  bool started = false;  // bytes of the current line were read
  auto end_line = [&] {
    if (too_long) {
      long_lines.push_back(lines.size());
      line.clear();
    }
    lines.push_back(std::move(line));
    line.clear();
    too_long = false;
    started = false;
  };
  std::vector<char> chunk(256 * 1024);
  while (list.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || list.gcount() > 0) {
    std::string_view bytes(chunk.data(), static_cast<size_t>(list.gcount()));
    while (!bytes.empty()) {
      const size_t end = bytes.find('\n');
      const std::string_view piece = bytes.substr(0, end);
      const size_t kept = std::min(piece.size(), kLongestLine - line.size());
      line.append(piece.substr(0, kept));
      too_long = too_long || kept < piece.size();
      started = started || !piece.empty();
      if (end == std::string_view::npos) break;
      end_line();
      bytes.remove_prefix(end + 1);
    }
    if (list.eof()) break;
  }
  if (started) end_line();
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

void CheckLines(std::vector<std::string>& lines, const std::vector<size_t>& long_lines,
                const ListDialect& dialect, const ListOptions& options, const WordWidths& widths,
                CheckedList& checked) {
  // Room for a pair per line at once: growing by doubling would touch
  // twice the memory, and a list of tens of thousands of pairs is megabytes.
  checked.Pairs.reserve(lines.size());
  for (size_t k = dialect.FirstPairLine; k < lines.size(); ++k) {
    if (IsCommentLine(lines[k])) continue;
    if (std::binary_search(long_lines.begin(), long_lines.end(), k)) continue;
    const int number = static_cast<int>(k + 1);
    ListLine read = ReadListLine(lines[k], dialect, options.Words, widths, options.StartLevel);
    // The line is done with: its memory goes to the words of the pairs
    // that follow instead of new pages.
    std::string().swap(lines[k]);
    checked.OtherColumnLines += read.OtherColumns ? 1 : 0;
    checked.XSystemWords += read.XSystemLeft ? 1 : 0;
    if (read.Pair.Verdict == ImportVerdict::kRejected) {
      checked.Refusals.push_back({number, read.Pair.Problem});
    } else if (read.Pair.Verdict == ImportVerdict::kPair) {
      checked.Pairs.push_back({number, std::move(read.Pair), read.Deleted});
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
