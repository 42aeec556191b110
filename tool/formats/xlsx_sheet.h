// The first sheet of an Office Open XML workbook (.xlsx, what Excel saves),
// from three members of its zip archive:
//
//   xl/workbook.xml             <sheets><sheet name="Sheet1" r:id="rId1"/>..., the first is read
//   xl/_rels/workbook.xml.rels  <Relationship Id="rId1" Target="worksheets/sheet1.xml"/>
//   xl/sharedStrings.xml        <sst><si><t>hundo</t></si><si><r><t>rich </t></r><r><t>text</t></r></si>
//   xl/worksheets/sheet1.xml    <sheetData><row r="1"><c r="A1" t="s"><v>0</v></c>
//                                 <c r="B1" t="inlineStr"><is><t>Hund</t></is></c>
//
// A cell of type "s" names a shared string by its number, "inlineStr"
// holds its own, "str", "b", "n" (or none) the value <v> as written; "e"
// a formula's error ("#VALUE!"), which is no text.
#ifndef NELVAS_TOOL_FORMATS_XLSX_SHEET_H_
#define NELVAS_TOOL_FORMATS_XLSX_SHEET_H_

#include <string_view>

#include "tool/formats/sheet_grid.h"
#include "tool/formats/zip_archive.h"

// Reads the first sheet of the workbook `bytes`, whose directory is `directory`.
SheetGrid ReadXlsxSheet(std::string_view bytes, const ZipDirectory& directory);

#endif  // NELVAS_TOOL_FORMATS_XLSX_SHEET_H_
