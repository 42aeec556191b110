#include "tool/lists/delimited_text.h"

#include <algorithm>
#include <utility>

#include "text/ascii_runs.h"

namespace {

bool IsBlank(char c, char delimiter) { return c == ' ' || (c == '\t' && delimiter != '\t'); }

size_t SkipBlanks(std::string_view line, size_t at, char delimiter) {
  while (at < line.size() && IsBlank(line[at], delimiter)) ++at;
  return at;
}

std::string FieldNumber(size_t index) { return "field " + std::to_string(index + 1); }

// Reads the quoted field that starts at the quote `at` into `field`;
// returns the position after the closing quote, or npos when the line ends
// first. A field without a doubled quote is the text between its quotes;
// one with a doubled quote is copied into `unquoted`, which has room for the
// whole line so that the views of the fields before stay where they are.
size_t ReadQuotedField(std::string_view line, size_t at, std::string_view& field, std::string& unquoted) {
  const size_t first = at + 1;
  size_t close = line.find('"', first);
  while (close != std::string_view::npos && close + 1 < line.size() && line[close + 1] == '"') {
    close = line.find('"', close + 2);
  }
  if (close == std::string_view::npos) return close;
  const std::string_view inside = line.substr(first, close - first);
  if (inside.find('"') == std::string_view::npos) {
    field = inside;
    return close + 1;
  }
  const size_t start = unquoted.size();
  for (size_t i = 0; i < inside.size(); ++i) {
    unquoted += inside[i];
    if (inside[i] == '"') ++i;  // the second quote of a doubled one
  }
  field = std::string_view(unquoted).substr(start);
  return close + 1;
}

// Reads an unquoted field up to the delimiter; returns where it stopped.
size_t ReadPlainField(std::string_view line, size_t at, char delimiter, std::string_view& field) {
  const size_t end = std::min(line.find(delimiter, at), line.size());
  size_t last = end;
  while (last > at && IsBlank(line[last - 1], delimiter)) --last;
  field = line.substr(at, last - at);
  return end;
}

}  // namespace

void SplitDelimitedViews(std::string_view line, char delimiter, DelimitedViews& split) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  split.Fields.clear();
  split.Unquoted.clear();
  split.Unquoted.reserve(line.size());
  split.Problem.clear();
  // Most lines hold no quote at all: one look at the whole line spares
  // each of its unquoted fields its own.
  const bool holds_quote = line.find('"') != std::string_view::npos;
  size_t at = 0;
  while (true) {
    const size_t index = split.Fields.size();
    std::string_view field;
    at = SkipBlanks(line, at, delimiter);
    if (holds_quote && at < line.size() && line[at] == '"') {
      at = ReadQuotedField(line, at, field, split.Unquoted);
      if (at == std::string_view::npos) {
        split.Problem = "the quote that opens " + FieldNumber(index) + " is not closed on this line";
        return;
      }
      at = SkipBlanks(line, at, delimiter);
      if (at < line.size() && line[at] != delimiter) {
        split.Problem = "text follows the closing quote of " + FieldNumber(index);
        return;
      }
    } else {
      at = ReadPlainField(line, at, delimiter, field);
      // Tab-separated text has no quoting but for a field that starts with
      // a quote: a quote inside a word ("hallo, \"Freund\"") is a character.
      if (delimiter != '\t' && holds_quote && field.find('"') != std::string_view::npos) {
        split.Problem = "a quote inside the unquoted " + FieldNumber(index) +
                        "; enclose the field in quotes and double the quote";
        return;
      }
    }
    split.Fields.push_back(field);
    if (at >= line.size()) return;
    ++at;  // past the delimiter; a line ending in one has an empty last field
  }
}

DelimitedLine SplitDelimitedLine(std::string_view line, char delimiter) {
  DelimitedViews views;
  SplitDelimitedViews(line, delimiter, views);
  DelimitedLine result;
  result.Problem = std::move(views.Problem);
  result.Fields.assign(views.Fields.begin(), views.Fields.end());  // those before a problem too
  return result;
}

void AppendDelimitedField(std::string& line, std::string_view field, char delimiter) {
  // Eight bytes at a time: find_first_of looks each byte up in the set
  // with memchr, and export writes every word of a table.
  const bool special = LengthBeforeAnyOf(field, delimiter, '"', '\r', '\n') < field.size();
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
