// The first sheet of an OpenDocument spreadsheet (.ods, what LibreOffice
// saves): the member content.xml of its zip archive.
//
//   <office:spreadsheet>
//     <table:table table:name="Sheet1">
//       <table:table-row table:number-rows-repeated="2">
//         <table:table-cell table:number-columns-repeated="3" office:value-type="string">
//           <text:p>der <text:span>Hund</text:span><text:s text:c="2"/>x</text:p>
//           <text:p>a second line</text:p>
//           <office:annotation>a comment, not the cell's text</office:annotation>
//
// A cell's text is what its paragraphs show, numbers as they are shown.
#ifndef NELVAS_TOOL_FORMATS_ODS_SHEET_H_
#define NELVAS_TOOL_FORMATS_ODS_SHEET_H_

#include <string_view>

#include "tool/formats/sheet_grid.h"

// Reads the first sheet of content.xml's `bytes`.
SheetGrid ReadOdsSheet(std::string_view content);

#endif  // NELVAS_TOOL_FORMATS_ODS_SHEET_H_
