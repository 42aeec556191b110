// Lines of CSV and TSV files as spreadsheets write them.
//
// A field may be enclosed in double quotes, and must be when it holds the
// delimiter or a quote; a quote inside a quoted field is doubled. Blanks
// around an unquoted field, and around the quotes of a quoted one, are not
// part of the field. In tab-separated text a quote inside an unquoted field
// is an ordinary character, as TSV writers leave it. A word never spans lines, so a quoted field that is not
// closed on its line is malformed rather than continued on the next.
#ifndef NELVAS_TOOL_LISTS_DELIMITED_TEXT_H_
#define NELVAS_TOOL_LISTS_DELIMITED_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

// The fields of one line, or why the line is malformed.
struct DelimitedLine {
  std::vector<std::string> Fields;  // the fields in order, unquoted; one empty field for an empty line
  std::string Problem;              // empty when the line is well formed
};

// Splits one line (a trailing carriage return is dropped) at `delimiter`.
DelimitedLine SplitDelimitedLine(std::string_view line, char delimiter);

// The same fields as views, for the import's tens of thousands of lines:
// a string per field would cost more than the rest of reading the line.
// A field lies in the line itself, or, when it is quoted with a doubled
// quote inside, in Unquoted. Reused from line to line, the struct keeps its
// buffers; the views hold until the line or the struct changes.
struct DelimitedViews {
  std::vector<std::string_view> Fields;  // as DelimitedLine's
  std::string Unquoted;                  // the text of quoted fields that hold a doubled quote
  std::string Problem;                   // empty when the line is well formed
};
void SplitDelimitedViews(std::string_view line, char delimiter, DelimitedViews& split);

// Appends one field for output to `line`: quoted when it holds the
// delimiter, a quote, a line break, or starts or ends with a blank (which an
// import would drop), or starts with "#" (which an import would take for a
// comment line). An export of thousands of records builds each line in one
// buffer instead of a string per field.
void AppendDelimitedField(std::string& line, std::string_view field, char delimiter);

// A whole line for output, without its line end.
std::string JoinDelimitedFields(const std::vector<std::string>& fields, char delimiter);

#endif  // NELVAS_TOOL_LISTS_DELIMITED_TEXT_H_
