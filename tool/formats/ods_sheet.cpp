#include "tool/formats/ods_sheet.h"

#include <cstdlib>
#include <string>

#include "tool/formats/xml_reading.h"

namespace {

// Where the reading of content.xml stands.
struct OdsReading {
  SheetGrid Grid;                // what is read so far
  int Tables = 0;                // sheets begun
  bool InSheet = false;          // within the first sheet
  uint64_t Row = 1;              // the row the next row element begins at
  uint64_t RowRepeats = 1;       // how often the row open now stands
  uint64_t Column = 1;           // the column the next cell begins at
  uint64_t CellRepeats = 0;      // how often the cell open now stands; 0 outside a cell
  bool CellError = false;        // the cell open now holds an error value, its text the error
  int Paragraphs = 0;            // paragraphs of the cell so far
  int InParagraph = 0;           // paragraphs open now
  int InAnnotation = 0;          // comments open now, whose text is no cell's
  std::string Text;              // the cell's text so far
};

uint64_t RepeatsOf(const char** attributes, std::string_view name) {
  const char* value = LocalAttributeOf(attributes, name);
  if (value == nullptr) return 1;
  const unsigned long long repeats = std::strtoull(value, nullptr, 10);
  return repeats == 0 ? 1 : repeats;
}

// The text an empty element stands for within a paragraph.
void AddSpacing(OdsReading& reading, std::string_view name, const char** attributes) {
  if (name == "s") {
    constexpr uint64_t kMostSpaces = 1024;
    const uint64_t count = RepeatsOf(attributes, "c");
    reading.Text.append(size_t(count < kMostSpaces ? count : kMostSpaces), ' ');
  } else if (name == "tab") {
    reading.Text += '\t';
  } else if (name == "line-break") {
    reading.Text += '\n';
  }
}

void OnStart(void* state, std::string_view qualified, const char** attributes) {
  OdsReading& reading = *static_cast<OdsReading*>(state);
  const std::string_view name = LocalName(qualified);
  if (name == "table" && qualified.substr(0, 6) == "table:") {
    reading.InSheet = ++reading.Tables == 1;
    return;
  }
  if (!reading.InSheet) return;
  if (name == "table-row") {
    reading.RowRepeats = RepeatsOf(attributes, "number-rows-repeated");
    reading.Column = 1;
  } else if (name == "table-cell" || name == "covered-table-cell") {
    reading.CellRepeats = RepeatsOf(attributes, "number-columns-repeated");
    // LibreOffice keeps a formula's error as a string, marked in its own namespace.
    const char* kind = AttributeOf(attributes, "calcext:value-type");
    reading.CellError = kind != nullptr && std::string_view(kind) == "error";
    reading.Text.clear();
    reading.Paragraphs = 0;
  } else if (reading.CellRepeats == 0) {
    return;
  } else if (name == "annotation") {
    ++reading.InAnnotation;
  } else if (reading.InAnnotation > 0) {
    return;
  } else if (name == "p" || name == "h") {
    if (reading.Paragraphs++ > 0) reading.Text += '\n';
    ++reading.InParagraph;
  } else if (reading.InParagraph > 0) {
    AddSpacing(reading, name, attributes);
  }
}

void EndCell(OdsReading& reading) {
  if (reading.CellError) {
    PutSheetError(reading.Grid, reading.Row, reading.Column, reading.Text, reading.RowRepeats);
  } else if (!reading.Text.empty()) {
    for (uint64_t r = 0; r < reading.RowRepeats; ++r) {
      if (!PutSheetCell(reading.Grid, reading.Row + r, reading.Column, reading.Text, reading.CellRepeats)) break;
    }
  }
  reading.Column += reading.CellRepeats;
  reading.CellRepeats = 0;
}

void OnEnd(void* state, std::string_view qualified) {
  OdsReading& reading = *static_cast<OdsReading*>(state);
  const std::string_view name = LocalName(qualified);
  if (!reading.InSheet) return;
  if (name == "table" && qualified.substr(0, 6) == "table:") {
    reading.InSheet = false;
  } else if (name == "table-row") {
    reading.Row += reading.RowRepeats;
  } else if (name == "table-cell" || name == "covered-table-cell") {
    EndCell(reading);
  } else if (name == "annotation" && reading.InAnnotation > 0) {
    --reading.InAnnotation;
  } else if ((name == "p" || name == "h") && reading.InParagraph > 0 && reading.InAnnotation == 0) {
    --reading.InParagraph;
  }
}

void OnText(void* state, std::string_view text) {
  OdsReading& reading = *static_cast<OdsReading*>(state);
  if (reading.InSheet && reading.CellRepeats > 0 && reading.InParagraph > 0 && reading.InAnnotation == 0) {
    reading.Text += text;
  }
}

}  // namespace

SheetGrid ReadOdsSheet(std::string_view content) {
  OdsReading reading;
  const XmlReader reader{&reading, OnStart, OnEnd, OnText};
  const std::string problem = ReadXml(content, reader);
  SheetGrid grid = std::move(reading.Grid);
  if (grid.Problem.empty()) grid.Problem = problem;
  if (grid.Problem.empty() && reading.Tables == 0) grid.Problem = "it holds no sheet";
  grid.LaterSheets = reading.Tables > 1 ? reading.Tables - 1 : 0;
  if (!grid.Problem.empty()) grid.Rows.clear();
  return grid;
}
