// The cells of a spreadsheet's first sheet, as its readers (ods_sheet.h,
// xlsx_sheet.h) gather them: rows of texts, the empty rows and cells
// between others kept, so that row and column numbers stay the sheet's;
// the cells that hold an error value instead of a word, and how many
// sheets follow the first.
//
// Sheets repeat rows and cells ("1,048,000 empty rows follow"), and a file
// made to harm could repeat a long text a million times: empty rows and
// cells are kept only once something follows them, and the whole grid is
// bounded by kLargestSheetText.
#ifndef NELVAS_TOOL_FORMATS_SHEET_GRID_H_
#define NELVAS_TOOL_FORMATS_SHEET_GRID_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// More text than any word list a sheet holds.
constexpr uint64_t kLargestSheetText = uint64_t{256} << 20;

// A cell whose formula gave an error ("#VALUE!", "Err:510") instead of a value.
struct SheetErrorCell {
  uint64_t Row;       // its row, from 1
  uint64_t Column;    // its column, from 1
  std::string Value;  // the error as the sheet shows it
};

struct SheetGrid {
  std::vector<std::vector<std::string>> Rows;  // row 1 first; each row's cells from column A
  std::vector<SheetErrorCell> ErrorCells;      // the first error of each row that has one, row by row
  int LaterSheets = 0;                         // the sheets after the first, which are not read
  uint64_t Bytes = 0;                          // the text the cells hold, against kLargestSheetText
  std::string Problem;                         // why the sheet cannot be read, empty while it can
};

// Puts `text` in row `row` and column `column` (both from 1) of `grid`,
// `repeats` times along the row (the same cell repeated) unless it is empty.
// False once the grid outgrows its bound, with Problem saying so.
bool PutSheetCell(SheetGrid& grid, uint64_t row, uint64_t column, std::string_view text, uint64_t repeats = 1);

// Notes that the cell in `row` and `column` holds the error `value`, and
// keeps its row (`repeats` rows from it) in the grid, so that the rows after
// it keep their numbers. False once the grid outgrows its bound.
bool PutSheetError(SheetGrid& grid, uint64_t row, uint64_t column, std::string_view value, uint64_t repeats = 1);

// "B" for column 2, "AA" for column 27.
std::string ColumnLetters(uint64_t column);

#endif  // NELVAS_TOOL_FORMATS_SHEET_GRID_H_
