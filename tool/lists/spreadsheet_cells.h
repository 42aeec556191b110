// Cells that a spreadsheet would take for formulas, made inert and back.
//
// A spreadsheet that opens a CSV file evaluates a cell that begins with
// "=", "+", "-" or "@" (and, in some, a tab or a carriage return) as a
// formula; a word list from elsewhere could carry one that calls out or
// reads other cells. export --spreadsheet puts an apostrophe before such a
// cell, which spreadsheets show as the text it guards; it also guards a
// cell that begins with an apostrophe itself, so that import --spreadsheet
// takes exactly one leading apostrophe off every cell that has one and
// gets the words back as they were stored.
#ifndef NELVAS_TOOL_LISTS_SPREADSHEET_CELLS_H_
#define NELVAS_TOOL_LISTS_SPREADSHEET_CELLS_H_

#include <string>
#include <string_view>

// `cell` with an apostrophe before it when a spreadsheet would evaluate it
// or it begins with an apostrophe; else as it is.
std::string InertForSpreadsheets(const std::string& cell);

// `cell` without the apostrophe that InertForSpreadsheets put before it.
std::string_view WithoutSpreadsheetGuard(std::string_view cell);

#endif  // NELVAS_TOOL_LISTS_SPREADSHEET_CELLS_H_
