// Another program's file turned into the lines of a tab-separated word
// list, with what the file says about its columns, and what of it was
// passed over; tool/imports/foreign_list.h checks those lines as any list's.
#ifndef NELVAS_TOOL_IMPORTS_FOREIGN_ROWS_H_
#define NELVAS_TOOL_IMPORTS_FOREIGN_ROWS_H_

#include <string>
#include <string_view>
#include <vector>

#include "tool/imports/word_list.h"

struct ForeignRows {
  std::string Text;                  // the lines, cells separated by tabs, quoted where needed
  ListOptions Options;               // the options the lines are read with
  std::vector<std::string> Notices;  // what was passed over, a notice each
  std::vector<LineRefusal> LineRefusals;  // lines the file itself says are no pair (a sheet's error values)
  std::vector<ForeignReview> Reviews;  // the history the file keeps, in the order it happened
  std::string Refusal;               // why the whole file is refused, empty when it is not
};

// Appends one line of `cells` to `rows`. A cell's line breaks become "; ",
// as the lines of a flash card's field do: a word is one line.
void AppendRow(const std::vector<std::string_view>& cells, ForeignRows& rows);

// The rows are read as a line of Esperanto, German, F12 and F21 each, with
// no line of names: what the file's own structure says. Its cells are HTML
// or plain text as `html` says. `by_place` says that nothing named the
// languages of the first two: their words are judged, as those of a list
// without names, and a file that seems German first is refused alike.
void ReadRowsAsPairsWithLevels(ForeignRows& rows, bool html = false, bool by_place = false);

#endif  // NELVAS_TOOL_IMPORTS_FOREIGN_ROWS_H_
