/*
 * Gathers cells into a grid whose rows grow on demand, and charges each growth to one running byte
 * count before the memory is taken. When the count passes the bound, Problem is set, and from then
 * on both ways of putting a cell refuse at once, so a reader may ignore their result and still
 * find the reason in the grid.
 */
#include "tool/formats/sheet_grid.h"

namespace {

// The most rows and columns a spreadsheet program gives a sheet.
constexpr uint64_t kMostRows = 1 << 20;
constexpr uint64_t kMostColumns = 1 << 14;

// The bytes stay counted even when refused.
bool Outgrown(SheetGrid& grid, uint64_t bytes) {
  grid.Bytes += bytes;
  if (grid.Bytes <= kLargestSheetText) return false;
  grid.Problem = "its first sheet holds more than " + std::to_string(kLargestSheetText >> 20) +
                 " MB of text, more than a word list";
  return true;
}

}  // namespace

bool PutSheetCell(SheetGrid& grid, uint64_t row, uint64_t column, std::string_view text, uint64_t repeats) {
  if (!grid.Problem.empty()) return false;
  if (text.empty() || repeats == 0) return true;
  if (row == 0 || column == 0 || row > kMostRows || column > kMostColumns) return true;  // no cell of a sheet
  // A run past the last column is cut there: 5 repeats from column 16383 leave 2, for columns
  // 16383 and 16384.
  if (column + repeats - 1 > kMostColumns) repeats = kMostColumns - column + 1;
  // Every empty row and cell before it costs a little too.
  const uint64_t new_rows = row > grid.Rows.size() ? row - grid.Rows.size() : 0;
  if (Outgrown(grid, new_rows * sizeof(std::vector<std::string>) + repeats * (text.size() + sizeof(std::string)))) {
    return false;
  }
  if (new_rows > 0) grid.Rows.resize(size_t(row));
  std::vector<std::string>& cells = grid.Rows[size_t(row - 1)];
  const uint64_t last = column + repeats - 1;
  if (cells.size() < last) {
    // A second charge, for the cells this row lacks up to the run's end, the skipped ones among
    // them.
    if (Outgrown(grid, (last - cells.size()) * sizeof(std::string))) return false;
    cells.resize(size_t(last));
  }
  for (uint64_t k = column; k <= last; ++k) cells[size_t(k - 1)].assign(text);
  return true;
}

bool PutSheetError(SheetGrid& grid, uint64_t row, uint64_t column, std::string_view value, uint64_t repeats) {
  if (!grid.Problem.empty()) return false;
  if (row == 0 || column == 0 || row > kMostRows || column > kMostColumns) return true;  // no cell of a sheet
  if (row + repeats - 1 > kMostRows) repeats = kMostRows - row + 1;
  for (uint64_t r = row; r < row + repeats; ++r) {
    // This relies on errors arriving in ascending rows, since the last noted one alone is
    // compared. A later error in the same row is passed over, and its row is in the grid already.
    if (!grid.ErrorCells.empty() && grid.ErrorCells.back().Row >= r) continue;  // the row's first error tells
    const uint64_t new_rows = r > grid.Rows.size() ? r - grid.Rows.size() : 0;
    if (Outgrown(grid, new_rows * sizeof(std::vector<std::string>) + sizeof(SheetErrorCell) + value.size())) {
      return false;
    }
    if (new_rows > 0) grid.Rows.resize(size_t(r));
    grid.ErrorCells.push_back({r, column, std::string(value)});
  }
  return true;
}

std::string ColumnLetters(uint64_t column) {
  std::string letters;
  // Letters count from 1 with no zero, hence the minus one at each step. Column 28 gives 27 % 26 =
  // 1, "B", then 27 / 26 = 1 gives "A" in front: "AB". Column 0 gives an empty string.
  for (; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), char('A' + (column - 1) % 26));
  return letters;
}
