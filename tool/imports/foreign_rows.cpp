/*
 * Cells become lines of tab-separated text, one line per row whatever the cells hold, and the
 * dialect can be set to match, so that the list checker reads the columns back as they were
 * written.
 */
#include "tool/imports/foreign_rows.h"

#include "tool/lists/delimited_text.h"

namespace {

constexpr char kCellSeparator = '\t';

// The cell as one line: its line breaks, however written, become "; ".
std::string OneLine(std::string_view cell) {
  std::string line;
  line.reserve(cell.size());
  for (size_t k = 0; k < cell.size(); ++k) {
    if (cell[k] != '\r' && cell[k] != '\n') {
      line += cell[k];
      continue;
    }
    // A CR LF pair counts as one break: "a\r\nb" gives "a; b", while "a\n\nb" gives "a; ; b".
    if (cell[k] == '\r' && k + 1 < cell.size() && cell[k + 1] == '\n') ++k;
    line += "; ";
  }
  return line;
}

}  // namespace

void AppendRow(const std::vector<std::string_view>& cells, ForeignRows& rows) {
  for (size_t k = 0; k < cells.size(); ++k) {
    if (k > 0) rows.Text += kCellSeparator;
    const std::string_view cell = cells[k];
    if (cell.find_first_of("\r\n") == std::string_view::npos) {
      AppendDelimitedField(rows.Text, cell, kCellSeparator);
    } else {
      AppendDelimitedField(rows.Text, OneLine(cell), kCellSeparator);
    }
  }
  // Written for a row without cells too, which keeps later rows on their own line numbers.
  rows.Text += '\n';
}

void ReadRowsAsPairsWithLevels(ForeignRows& rows, bool html, bool by_place) {
  // Overwrites these choices in rows.Options, so options copied from the caller must be in place
  // before the call.
  DialectChoices& dialect = rows.Options.Dialect;
  dialect.Separator = kCellSeparator;
  dialect.Columns = {ColumnRole::kEsperanto, ColumnRole::kGerman, ColumnRole::kLevelDE, ColumnRole::kLevelED};
  dialect.Headerless = true;
  dialect.Html = html ? 1 : 0;
  dialect.ByPlace = by_place;
}
