#include "tool/lists/list_line.h"

#include <utility>

#include "text/text_conversion.h"
#include "text/x_system.h"
#include "tool/lists/delimited_text.h"
#include "tool/lists/html_text.h"
#include "tool/lists/spreadsheet_cells.h"

namespace {

// Where each role's column lies in the fields that ReadImportFields takes.
constexpr size_t kEsperantoPlace = 0;
constexpr size_t kGermanPlace = 1;
constexpr size_t kLevelDEPlace = 2;
constexpr size_t kLevelEDPlace = 3;
constexpr size_t kPlaces = 4;

ImportedPair Refused(std::string problem) { return {ImportVerdict::kRejected, "", "", 0, 0, std::move(problem)}; }

// The fields in the order Esperanto, German, F12, F21; shortened to the
// Esperanto word alone when the line has no German column, so that the
// line is refused as a line of one field.
std::vector<std::string> PlaceFields(std::vector<std::string>& fields, const ListDialect& dialect,
                                     ListLine& read, std::string& deletion) {
  std::vector<std::string> placed(kPlaces);
  bool german = false;
  for (size_t i = 0; i < fields.size(); ++i) {
    const ColumnRole role = i < dialect.Columns.size() ? dialect.Columns[i] : ColumnRole::kIgnored;
    switch (role) {
      case ColumnRole::kEsperanto: placed[kEsperantoPlace] = std::move(fields[i]); break;
      case ColumnRole::kGerman: placed[kGermanPlace] = std::move(fields[i]); german = true; break;
      case ColumnRole::kLevelDE: placed[kLevelDEPlace] = std::move(fields[i]); break;
      case ColumnRole::kLevelED: placed[kLevelEDPlace] = std::move(fields[i]); break;
      case ColumnRole::kDeletion: deletion = std::move(fields[i]); break;
      case ColumnRole::kIgnored:
        // Columns the list gave to other things (tags, decks) are no news.
        read.OtherColumns = read.OtherColumns || (i >= dialect.Columns.size() && !fields[i].empty());
        break;
    }
  }
  if (!german) placed.resize(1);
  return placed;
}

}  // namespace

ListLine ReadListLine(std::string_view line, const ListDialect& dialect, const WordRules& rules,
                      const WordWidths& widths, int start_level) {
  ListLine read;
  DelimitedLine split = SplitDelimitedLine(line, dialect.Separator);
  if (!split.Problem.empty()) {
    read.Pair = Refused("malformed line: " + split.Problem);
    return read;
  }
  std::string deletion;
  // The fields are moved into their places: each is read once.
  std::vector<std::string> fields = PlaceFields(split.Fields, dialect, read, deletion);
  if (rules.SpreadsheetGuards) {
    for (std::string& field : fields) field = WithoutSpreadsheetGuard(field);
    deletion = WithoutSpreadsheetGuard(deletion);
  }
  if (dialect.Html) {
    for (size_t i = 0; i < fields.size() && i <= kGermanPlace; ++i) fields[i] = PlainTextOfHtml(fields[i]);
  }
  read.Spellings = FindLetterSpellings(fields[kEsperantoPlace]);
  if (rules.XSystem) {
    if (read.Spellings.XSystem) fields[kEsperantoPlace] = FromXSystem(fields[kEsperantoPlace]);
    // The learner said how the list is written: its pairs are letters now,
    // and "ch" or "sh" are what they are (flughaveno).
    read.Spellings.XSystem = false;
    read.Spellings.HSystem = false;
  }
  if (deletion != "" && deletion != "*") {
    read.Pair = Refused("the deletion mark \"" + PrintableUtf8(deletion) + "\" is neither \"*\" nor empty");
    return read;
  }
  read.Deleted = deletion == "*";
  read.Pair = ReadImportFields(fields, dialect.Separator, widths, start_level, dialect.OwnExport);
  if (read.Pair.Verdict != ImportVerdict::kPair) read.Spellings = LetterSpellings{};
  return read;
}
