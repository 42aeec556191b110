#include "tool/lists/delimited_text.h"

namespace {

bool IsBlank(char c, char delimiter) { return c == ' ' || (c == '\t' && delimiter != '\t'); }

size_t SkipBlanks(std::string_view line, size_t at, char delimiter) {
  while (at < line.size() && IsBlank(line[at], delimiter)) ++at;
  return at;
}

std::string FieldNumber(size_t index) { return "field " + std::to_string(index + 1); }

// Reads the quoted field that starts at the quote `at`; returns the position
// after the closing quote, or npos when the line ends first.
size_t ReadQuotedField(std::string_view line, size_t at, std::string& field) {
  for (size_t i = at + 1; i < line.size(); ++i) {
    if (line[i] != '"') {
      field += line[i];
    } else if (i + 1 < line.size() && line[i + 1] == '"') {
      field += '"';
      ++i;
    } else {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Reads an unquoted field up to the delimiter; returns where it stopped.
size_t ReadPlainField(std::string_view line, size_t at, char delimiter, std::string& field) {
  size_t end = at;
  while (end < line.size() && line[end] != delimiter) ++end;
  size_t last = end;
  while (last > at && IsBlank(line[last - 1], delimiter)) --last;
  field.assign(line.substr(at, last - at));
  return end;
}

}  // namespace

DelimitedLine SplitDelimitedLine(std::string_view line, char delimiter) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  DelimitedLine result;
  result.Fields.reserve(4);  // the two words and the two levels, without growing
  size_t at = 0;
  while (true) {
    const size_t index = result.Fields.size();
    std::string field;
    at = SkipBlanks(line, at, delimiter);
    if (at < line.size() && line[at] == '"') {
      at = ReadQuotedField(line, at, field);
      if (at == std::string_view::npos) {
        result.Problem = "the quote that opens " + FieldNumber(index) + " is not closed on this line";
        return result;
      }
      at = SkipBlanks(line, at, delimiter);
      if (at < line.size() && line[at] != delimiter) {
        result.Problem = "text follows the closing quote of " + FieldNumber(index);
        return result;
      }
    } else {
      at = ReadPlainField(line, at, delimiter, field);
      if (field.find('"') != std::string::npos) {
        result.Problem = "a quote inside the unquoted " + FieldNumber(index) +
                         "; enclose the field in quotes and double the quote";
        return result;
      }
    }
    result.Fields.push_back(std::move(field));
    if (at >= line.size()) return result;
    ++at;  // past the delimiter; a line ending in one has an empty last field
  }
}

void AppendDelimitedField(std::string& line, std::string_view field, char delimiter) {
  // A plain loop: find_first_of looks each byte up in the set with memchr.
  bool special = false;
  for (const char c : field) special = special || c == delimiter || c == '"' || c == '\r' || c == '\n';
  const bool needs_quotes = special || (!field.empty() && (IsBlank(field.front(), delimiter) ||
                                                           IsBlank(field.back(), delimiter) || field.front() == '#'));
  if (!needs_quotes) {
    line += field;
    return;
  }
  line += '"';
  for (const char c : field) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

std::string JoinDelimitedFields(const std::vector<std::string>& fields, char delimiter) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += delimiter;
    AppendDelimitedField(line, fields[i], delimiter);
  }
  return line;
}
