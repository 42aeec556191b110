// The review log's line format: writing a line and splitting it again.
#include "reviews/review_line.h"

#include <array>

#include "journal/journal_line.h"

namespace {

constexpr size_t kReviewFields = 9;

// The fields of a line, at their places.
using FieldViews = std::array<std::string_view, kReviewFields>;

// Splits `line` at its tabs; false unless it has exactly nine fields.
bool SplitTabs(std::string_view line, FieldViews& fields) {
  size_t start = 0;
  for (size_t k = 0; k < kReviewFields; ++k) {
    const size_t tab = line.find('\t', start);
    const bool last = k + 1 == kReviewFields;
    if ((tab == std::string_view::npos) != last) return false;  // too few fields, or too many
    fields[k] = line.substr(start, last ? std::string_view::npos : tab - start);
    start = tab + 1;
  }
  return true;
}

bool ReadLevel(std::string_view text, int& level) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return false;
  level = text[0] - '0';
  return true;
}

bool ReadDirection(std::string_view text, int& direction) {
  if (text == "D->E") direction = 1;
  else if (text == "E->D") direction = 2;
  else return false;
  return true;
}

bool ReadVerdict(std::string_view text, bool& right) {
  if (text != "right" && text != "wrong") return false;
  right = text == "right";
  return true;
}

// A drill is a word of small letters: the trainer's own and "import", and
// whatever a later trainer adds, which is read as a review all the same.
bool IsDrillWord(std::string_view text) {
  if (text.empty() || text.size() > 16) return false;
  for (const char c : text) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

// A time stamp as the journal writes it: a valid date, then the time.
bool ReadTime(std::string_view text, int64_t& day) {
  return text.size() >= 19 && text[10] == 'T' && JournalDay(text, day);
}

}  // namespace

const std::string& ReviewHeader() {
  static const std::string header = "time\ttable\tesperanto\tgerman\tdirection\tverdict\tdrill\tlevel_before\tlevel_after";
  return header;
}

bool IsReviewHeader(std::string_view line) {
  // An editor that saved the log may have put a byte-order mark before it.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (line.substr(0, kByteOrderMark.size()) == kByteOrderMark) line.remove_prefix(kByteOrderMark.size());
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line == ReviewHeader();
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

void AppendLoggedEsperanto(std::string& out, CodePage page, std::string_view stored) {
  AppendStoredAsUtf8(out, page, WithoutTrailingBlanks(stored), true);
}

void AppendLoggedGerman(std::string& out, CodePage page, std::string_view stored) {
  AppendStoredAsUtf8(out, page, WithoutTrailingBlanks(stored), false);
}

const char* DirectionLabel(int direction) { return direction == 1 ? "D->E" : "E->D"; }

void AppendEscapedReviewText(std::string& out, std::string_view text) {
  // The text between the characters escaped goes out in one piece: an
  // import writes a million lines of another trainer's history.
  for (size_t escaped; (escaped = text.find_first_of("\\\t\n\r")) != std::string_view::npos;) {
    out += text.substr(0, escaped);
    const char c = text[escaped];
    out += c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
    text.remove_prefix(escaped + 1);
  }
  out += text;
}

bool UnescapeReviewText(std::string_view escaped, std::string& text) {
  text.clear();
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      text += escaped[i];
      continue;
    }
    if (++i == escaped.size()) return false;
    const char c = escaped[i];
    if (c == '\\') text += '\\';
    else if (c == 't') text += '\t';
    else if (c == 'n') text += '\n';
    else if (c == 'r') text += '\r';
    else return false;
  }
  return true;
}

std::string FormatReviewLine(const ReviewEntry& entry) {
  std::string line;
  AppendReviewLine(line, entry);
  return line;
}

void AppendReviewLine(std::string& line, const ReviewEntry& entry) {
  std::string words;
  AppendReviewWords(words, entry.Table, entry.Esperanto, entry.German);
  AppendReviewLineOfWords(line, entry.Time, words, entry.Direction, entry.Right, entry.Drill, entry.LevelBefore,
                          entry.LevelAfter);
}

void AppendReviewWords(std::string& out, std::string_view table, std::string_view esperanto, std::string_view german) {
  for (const std::string_view text : {table, esperanto, german}) {
    out += '\t';
    AppendEscapedReviewText(out, text);
  }
  out += '\t';
}

void AppendReviewLineOfWords(std::string& line, std::string_view time, std::string_view words, int direction,
                             bool right, std::string_view drill, int level_before, int level_after) {
  line += time;
  line += words;
  line += DirectionLabel(direction);
  line += right ? "\tright\t" : "\twrong\t";
  line += drill;
  const char levels[] = {'\t', static_cast<char>('0' + level_before), '\t', static_cast<char>('0' + level_after),
                         '\n'};
  line.append(levels, sizeof levels);
}

bool ParseReviewLine(std::string_view line, ReviewFields& fields) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a log edited elsewhere
  FieldViews views;
  if (!SplitTabs(line, views)) return false;
  if (!ReadTime(views[0], fields.Day)) return false;
  if (!ReadDirection(views[4], fields.Direction) || !ReadVerdict(views[5], fields.Right)) return false;
  if (!IsDrillWord(views[6])) return false;
  if (!ReadLevel(views[7], fields.LevelBefore) || !ReadLevel(views[8], fields.LevelAfter)) return false;
  fields.Time = views[0];
  fields.Table = views[1];
  fields.Esperanto = views[2];
  fields.German = views[3];
  fields.Drill = views[6];
  return true;
}
