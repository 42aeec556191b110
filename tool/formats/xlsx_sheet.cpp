/*
 * Follows the workbook to its first sheet and turns that sheet's cells into a grid. The path runs
 * from the workbook to the relationship id, from there to the member's name, then through the
 * shared strings to the sheet itself, and each step ends the reading when it leaves a problem.
 * Every XML member is read through callbacks that keep their place in a small state struct handed
 * over as a void pointer. The shared strings must be complete before the sheet is read, because a
 * cell's number is looked up the moment the cell ends.
 */
#include "tool/formats/xlsx_sheet.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "tool/formats/xml_reading.h"

namespace {

// The first sheet's relationship, then its member, as the workbook names them.
struct WorkbookReading {
  std::string FirstSheet;  // r:id of the first <sheet>
  std::string Target;      // the Target of that relationship
  std::string WantedId;    // the relationship looked for in the .rels
  int Sheets = 0;          // the <sheet> elements, the first among them
};

// Serves two readings with the same state: the workbook fills FirstSheet and Sheets, then the
// relationships fill Target. The element names differ, so neither reading disturbs the other's
// fields.
void OnWorkbookStart(void* state, std::string_view name, const char** attributes) {
  WorkbookReading& reading = *static_cast<WorkbookReading*>(state);
  if (LocalName(name) == "sheet") {
    const char* id = LocalAttributeOf(attributes, "id");
    // A sheet without an id is counted too; if it is the first, FirstSheet stays empty rather than
    // taking the second sheet's id.
    if (++reading.Sheets == 1 && id != nullptr) reading.FirstSheet = id;
  } else if (LocalName(name) == "Relationship" && reading.Target.empty()) {
    // These attributes are looked up by their exact names, while the sheet's id above is matched
    // without its prefix, as it is usually written r:id.
    const char* id = AttributeOf(attributes, "Id");
    const char* target = AttributeOf(attributes, "Target");
    if (id != nullptr && target != nullptr && reading.WantedId == id) reading.Target = target;
  }
}
// ReadXml calls its handlers without a null check, so even a reading that needs no ends and no
// text must supply them.
void OnNothingEnds(void*, std::string_view) {}
void OnNoText(void*, std::string_view) {}

// Where the shared strings' reading stands.
struct StringsReading {
  std::vector<std::string> Strings;  // the strings in order
  uint64_t Bytes = 0;                // their text, against kLargestSheetText
  bool InString = false;             // within <si>
  int InText = 0;                    // within a <t> of the string, outside phonetic runs
  int InPhonetic = 0;                // within <rPh>, a reading aid, not the text
};

void OnStringStart(void* state, std::string_view qualified, const char**) {
  StringsReading& reading = *static_cast<StringsReading*>(state);
  const std::string_view name = LocalName(qualified);
  if (name == "si") {
    // An empty string takes its place as well, since cells refer to strings by position and a
    // skipped one would shift all that follow.
    reading.Strings.emplace_back();
    reading.InString = true;
  } else if (name == "rPh") {
    ++reading.InPhonetic;
  } else if (name == "t" && reading.InString) {
    ++reading.InText;
  }
}
void OnStringEnd(void* state, std::string_view qualified) {
  StringsReading& reading = *static_cast<StringsReading*>(state);
  const std::string_view name = LocalName(qualified);
  if (name == "si") reading.InString = false;
  else if (name == "rPh" && reading.InPhonetic > 0) --reading.InPhonetic;
  else if (name == "t" && reading.InText > 0) --reading.InText;
}
void OnStringText(void* state, std::string_view text) {
  StringsReading& reading = *static_cast<StringsReading*>(state);
  // The texts of one string's runs are joined here: "rich " and "text" become "rich text". Text
  // inside a phonetic run is left out even though its own text element raises InText.
  if (reading.InText == 0 || reading.InPhonetic > 0 || reading.Strings.empty()) return;
  // Counting goes on past the bound while storing stops, so memory stays limited and the caller
  // can still see that the limit was passed.
  reading.Bytes += text.size();
  if (reading.Bytes <= kLargestSheetText) reading.Strings.back() += text;
}

// Where the sheet's reading stands.
struct SheetReading {
  const std::vector<std::string>* Strings;  // the shared strings
  SheetGrid Grid;                           // what is read so far
  uint64_t Row = 0;                         // the row open now, from 1
  uint64_t Column = 0;                      // the cell open now's column, from 1
  std::string Type;                         // its t attribute
  bool InValue = false;                     // within <v>, or <t> of an inline string
  std::string Text;                         // the cell's text so far
};

// The column of a reference "BC12": 55; 0 when it names none.
uint64_t ColumnOf(const char* reference) {
  uint64_t column = 0;
  // The limit on column keeps a long run of letters from overflowing: the last step starts below
  // 2^20, and 26 times that fits easily. The result may still lie beyond a sheet's last column,
  // which PutSheetCell passes over.
  for (; *reference >= 'A' && *reference <= 'Z' && column < (uint64_t{1} << 20); ++reference) {
    // For "BC12", B gives 2, then C gives 2 * 26 + 3 = 55, and the digit 1 ends the loop.
    column = column * 26 + uint64_t(*reference - 'A' + 1);
  }
  return column;
}

void OnSheetStart(void* state, std::string_view qualified, const char** attributes) {
  SheetReading& reading = *static_cast<SheetReading*>(state);
  const std::string_view name = LocalName(qualified);
  if (name == "row") {
    const char* number = AttributeOf(attributes, "r");
    // A row without a number follows the one before it; as Row starts at 0, the first such row is
    // 1. A number that cannot be read gives 0, which the grid takes for no cell.
    reading.Row = number != nullptr ? std::strtoull(number, nullptr, 10) : reading.Row + 1;
    // Back to 0 so that a first cell without a reference lands in column 1.
    reading.Column = 0;
  } else if (name == "c") {
    const char* reference = AttributeOf(attributes, "r");
    reading.Column = reference != nullptr ? ColumnOf(reference) : reading.Column + 1;
    const char* type = AttributeOf(attributes, "t");
    // The type must be set anew for each cell, or one without the attribute would inherit the type
    // of the cell before it.
    reading.Type = type != nullptr ? type : "n";
    reading.Text.clear();
  } else if (name == "v" || (name == "t" && reading.Type == "inlineStr")) {
    reading.InValue = true;
  }
}

void OnSheetEnd(void* state, std::string_view qualified) {
  SheetReading& reading = *static_cast<SheetReading*>(state);
  const std::string_view name = LocalName(qualified);
  if (name == "v" || name == "t") {
    reading.InValue = false;
  } else if (name == "c") {
    std::string_view text = reading.Text;
    if (reading.Type == "s") {
      const unsigned long number = std::strtoul(reading.Text.c_str(), nullptr, 10);
      // A number past the end of the strings gives empty text, which leaves the cell unwritten.
      text = number < reading.Strings->size() ? std::string_view((*reading.Strings)[number]) : "";
    } else if (reading.Type == "b") {
      text = reading.Text == "1" ? "TRUE" : "FALSE";
    } else if (reading.Type == "e") {
      // An error goes to its own list instead of the texts, so "#VALUE!" is not taken for a word.
      PutSheetError(reading.Grid, reading.Row, reading.Column, reading.Text);
      return;
    }
    // The result can be ignored: a grid that has outgrown its bound keeps its Problem and refuses
    // the cells that follow, while the XML is read on to its end.
    PutSheetCell(reading.Grid, reading.Row, reading.Column, text);
  }
}

void OnSheetText(void* state, std::string_view text) {
  SheetReading& reading = *static_cast<SheetReading*>(state);
  // The size is checked before the piece is added, so the text may pass the bound by one piece at
  // most.
  if (reading.InValue && reading.Text.size() < kLargestSheetText) reading.Text += text;
}

// The member `name` inflated, or empty with `problem` set.
std::string MemberText(std::string_view bytes, const ZipDirectory& directory, const std::string& name,
                       std::string& problem) {
  std::string contents;
  const ZipMember* member = FindZipMember(directory, name);
  if (member == nullptr) {
    problem = "the workbook has no member " + name;
    return contents;
  }
  // The inflating call's result replaces whatever problem held, so callers look at problem first
  // and use the text when it is empty.
  problem = InflateZipMember(bytes, *member, contents);
  return contents;
}

// The member that holds the first sheet, from the workbook and its relationships.
std::string FirstSheetMember(std::string_view bytes, const ZipDirectory& directory, std::string& problem,
                             int& later_sheets) {
  WorkbookReading reading;
  const XmlReader reader{&reading, OnWorkbookStart, OnNothingEnds, OnNoText};
  const std::string workbook = MemberText(bytes, directory, "xl/workbook.xml", problem);
  if (problem.empty()) problem = ReadXml(workbook, reader);
  if (problem.empty() && reading.FirstSheet.empty()) problem = "the workbook names no sheet";
  if (!problem.empty()) return "";
  later_sheets = reading.Sheets - 1;
  // The wanted id can be set only now, between the two readings, because the first one finds it.
  reading.WantedId = reading.FirstSheet;
  const std::string relations = MemberText(bytes, directory, "xl/_rels/workbook.xml.rels", problem);
  if (problem.empty()) problem = ReadXml(relations, reader);
  if (problem.empty() && reading.Target.empty()) problem = "the workbook does not say where its first sheet is";
  if (!problem.empty()) return "";
  const std::string& target = reading.Target;
  // A target with a leading slash counts from the archive's root, others from xl/:
  // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". The check above ensures that there
  // is a first character to look at.
  return target[0] == '/' ? target.substr(1) : "xl/" + target;
}

}  // namespace

SheetGrid ReadXlsxSheet(std::string_view bytes, const ZipDirectory& directory) {
  SheetGrid grid;
  int later_sheets = 0;
  const std::string member = FirstSheetMember(bytes, directory, grid.Problem, later_sheets);
  if (!grid.Problem.empty()) return grid;
  StringsReading strings;
  // The member is optional: a workbook with just numbers or inline strings can do without it, and
  // the list of strings then stays empty.
  if (FindZipMember(directory, "xl/sharedStrings.xml") != nullptr) {
    const std::string text = MemberText(bytes, directory, "xl/sharedStrings.xml", grid.Problem);
    if (grid.Problem.empty()) {
      grid.Problem = ReadXml(text, XmlReader{&strings, OnStringStart, OnStringEnd, OnStringText});
    }
    if (grid.Problem.empty() && strings.Bytes > kLargestSheetText) {
      grid.Problem = "its shared strings hold more than " + std::to_string(kLargestSheetText >> 20) + " MB of text";
    }
    if (!grid.Problem.empty()) return grid;
  }
  const std::string sheet = MemberText(bytes, directory, member, grid.Problem);
  if (!grid.Problem.empty()) return grid;
  // The reading borrows the strings by pointer, so they must live until ReadXml returns.
  SheetReading reading{&strings.Strings, {}, 0, 0, "", false, ""};
  const std::string problem = ReadXml(sheet, XmlReader{&reading, OnSheetStart, OnSheetEnd, OnSheetText});
  grid = std::move(reading.Grid);
  grid.LaterSheets = later_sheets;
  // The grid's own problem comes first, since the XML may have been read to its end after the grid
  // was full.
  if (grid.Problem.empty()) grid.Problem = problem;
  // Rows read before a failure are dropped, so a partial sheet is not taken for a whole one.
  if (!grid.Problem.empty()) grid.Rows.clear();
  return grid;
}
