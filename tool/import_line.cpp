/*
 * Reads one line of a word list into a pair of words and two levels, or into the reason it is
 * rejected. ReadImportLine splits the line, checks the number of fields, then converts words and
 * levels in column order. The helpers report failure as a message and success as an empty string,
 * so the first problem found is the one reported.
 */
#include "tool/import_line.h"

#include <vector>

#include "console/text_conversion.h"
#include "tool/delimited_text.h"

namespace {

constexpr size_t kWordColumns = 2;
constexpr size_t kAllColumns = 4;  // the two words and the two levels

ImportedPair Rejected(std::string problem) { return {ImportVerdict::kRejected, "", "", 0, 0, std::move(problem)}; }

// Also true when `from` lies past the last field, so a short line passes the check for surplus
// columns.
bool AllEmpty(const std::vector<std::string>& fields, size_t from) {
  for (size_t i = from; i < fields.size(); ++i) {
    if (!fields[i].empty()) return false;
  }
  return true;
}

// Converts one word and tests it against its field; empty on success.
std::string ConvertWord(const std::string& word, const char* what, const char* field, int width,
                        std::string& bytes) {
  // A quoted word of blanks is as empty as no word: the table pads words
  // with blanks, so it would store a pair that shows nothing.
  if (word.find_first_not_of(' ') == std::string::npos) return std::string("the ") + what + " word is empty";
  const ProgramText text = ToProgramText(word);
  const std::string shown = PrintableUtf8(word);
  if (!text.Fits) return std::string("the ") + what + " word \"" + shown + "\": " + text.Problem;
  // The width counts bytes of the converted form, not letters typed: "ĉevalo" has six letters but
  // becomes "^cevalo", which needs seven.
  if (static_cast<int>(text.Bytes.size()) > width) {
    return std::string("the ") + what + " word \"" + shown + "\" is too long: " + std::to_string(text.Bytes.size()) +
           " characters in the table's form, " + field + " holds " + std::to_string(width);
  }
  bytes = text.Bytes;
  return "";
}

// Reads a level column: empty takes the starting level; empty result on success.
std::string ReadLevelColumn(const std::vector<std::string>& fields, size_t index, const char* field,
                            int start_level, int& level) {
  // A missing column and an empty one mean the same, so a line with only two words is complete.
  if (index >= fields.size() || fields[index].empty()) {
    level = start_level;
    return "";
  }
  const std::string& text = fields[index];
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') {
    return std::string("the level ") + field + " \"" + PrintableUtf8(text) + "\" is not a digit from 0 to 9";
  }
  level = text[0] - '0';
  return "";
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool IsOneOf(const std::string& text, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (text == name) return true;
  }
  return false;
}

}  // namespace

ImportedPair ReadImportLine(std::string_view line, char delimiter, const WordWidths& widths, int start_level) {
  const DelimitedLine split = SplitDelimitedLine(line, delimiter);
  if (!split.Problem.empty()) return Rejected("malformed line: " + split.Problem);
  const std::vector<std::string>& fields = split.Fields;
  // Tested before the field count, so that a blank line counts as empty rather than as malformed.
  if (AllEmpty(fields, 0)) return {ImportVerdict::kEmpty, "", "", 0, 0, ""};
  if (fields.size() < kWordColumns) {
    const char* name = delimiter == '\t' ? "a tab" : delimiter == ';' ? "a semicolon" : "a comma";
    return Rejected(std::string("malformed line: only one field; the Esperanto and the German word need ") + name +
                    " between them");
  }
  // Surplus fields matter only when one holds text: "a;b;1;2;;" passes, "a;b;1;2;x" does not.
  if (!AllEmpty(fields, kAllColumns)) {
    return Rejected("malformed line: more than four fields (Esperanto, German and the two levels)");
  }
  ImportedPair pair{ImportVerdict::kPair, "", "", 0, 0, ""};
  // Each step runs only while `problem` is empty. A pair filled in part is dropped for a Rejected
  // one, so no half-read words reach the caller.
  std::string problem = ConvertWord(fields[0], "Esperanto", "F1", widths.Esperanto, pair.Esperanto);
  if (problem.empty()) problem = ConvertWord(fields[1], "German", "F2", widths.German, pair.German);
  if (problem.empty()) problem = ReadLevelColumn(fields, 2, "F12", start_level, pair.LevelDE);
  if (problem.empty()) problem = ReadLevelColumn(fields, 3, "F21", start_level, pair.LevelED);
  if (!problem.empty()) return Rejected(problem);
  return pair;
}

bool IsHeaderLine(std::string_view line, char delimiter) {
  const DelimitedLine split = SplitDelimitedLine(line, delimiter);
  // A line that cannot be split is no header here; ReadImportLine is what reports its problem.
  if (!split.Problem.empty() || split.Fields.size() < kWordColumns) return false;
  // Both names must match, so a pair with just one of these words stays a pair. Further columns
  // are not looked at.
  return IsOneOf(LowerAscii(split.Fields[0]), {"esperanto", "eo", "f1"}) &&
         IsOneOf(LowerAscii(split.Fields[1]), {"deutsch", "german", "germana", "de", "f2"});
}

std::string_view WithoutByteOrderMark(std::string_view line) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // substr stops at the end of a line shorter than the mark, so such a line comes back unchanged.
  // The result still points into the caller's text. Neither IsHeaderLine nor ReadImportLine calls
  // this, so the caller has to do so first.
  if (line.substr(0, kByteOrderMark.size()) == kByteOrderMark) line.remove_prefix(kByteOrderMark.size());
  return line;
}
