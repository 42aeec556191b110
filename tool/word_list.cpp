/*
 * Turns a word list into checked pairs and numbered refusals, all gathered in one CheckedList. The
 * stages build on each other: the lines are read, decoded in place, used together to decide the
 * dialect, and then checked one by one. A line that cannot be decoded, or a dialect with a
 * problem, ends the work before any pair is taken.
 */
#include "tool/word_list.h"

namespace {

// Reads every line, the first one without a byte order mark.
std::vector<std::string> ReadAllLines(std::istream& list, bool& failed) {
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(list, line)) lines.push_back(std::move(line));
  // The end of the list also stops getline, but only a real read error sets bad().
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
      // The loop goes on after a refusal, so that one run names all undecodable lines.
      checked.Refusals.push_back({static_cast<int>(k + 1), problem});
      ++checked.UndecodableLines;
    }
  }
}

void CheckLines(const std::vector<std::string>& lines, const ListDialect& dialect, const ListOptions& options,
                const WordWidths& widths, CheckedList& checked) {
  for (size_t k = dialect.FirstPairLine; k < lines.size(); ++k) {
    if (IsCommentLine(lines[k])) continue;
    const int number = static_cast<int>(k + 1);
    const ListLine read = ReadListLine(lines[k], dialect, options.Words, widths, options.StartLevel);
    checked.OtherColumnLines += read.OtherColumns ? 1 : 0;
    checked.XSystemWords += read.XSystemLeft ? 1 : 0;
    if (read.Pair.Verdict == ImportVerdict::kRejected) {
      checked.Refusals.push_back({number, read.Pair.Problem});
    } else if (read.Pair.Verdict == ImportVerdict::kPair) {
      // A line with any other verdict is neither stored nor refused, though the two counters above
      // still include it.
      checked.Pairs.push_back({number, read.Pair, read.Deleted});
    }
  }
}

}  // namespace

CheckedList CheckWordList(std::istream& list, const ListOptions& options, const WordWidths& widths) {
  CheckedList checked;
  std::vector<std::string> lines = ReadAllLines(list, checked.ReadFailed);
  DecodeLines(lines, options.Encoding, checked);
  if (checked.UndecodableLines > 0) return checked;
  const ListDialect dialect = DecideDialect(lines, options.Dialect);
  checked.ColumnsChosen = dialect.ColumnsChosen;
  if (!dialect.Problem.empty()) {
    checked.ListProblem = dialect.Problem;
    return checked;
  }
  CheckLines(lines, dialect, options, widths, checked);
  return checked;
}
