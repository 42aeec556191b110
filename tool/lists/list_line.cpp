#include "tool/lists/list_line.h"

#include <utility>

#include "text/text_conversion.h"
#include "text/x_system.h"
#include "tool/words/html_text.h"
#include "tool/lists/spreadsheet_cells.h"

namespace {

// Where each role's column lies in the fields that ReadImportFields takes.
constexpr size_t kEsperantoPlace = 0;
constexpr size_t kGermanPlace = 1;
constexpr size_t kLevelDEPlace = 2;
constexpr size_t kLevelEDPlace = 3;
constexpr size_t kPlaces = 4;

ImportedPair Refused(std::string problem) { return {ImportVerdict::kRejected, "", "", 0, 0, std::move(problem)}; }

// The fields of a line in the order Esperanto, German, F12, F21.
struct PlacedFields {
  std::string_view Places[kPlaces];
  size_t Count = kPlaces;  // 1 when the line has no German column, so that it is refused as a line of one field
  std::string_view Deletion;
};

PlacedFields PlaceFields(const std::vector<std::string_view>& fields, const ListDialect& dialect, ListLine& read) {
  PlacedFields placed;
  bool german = false;
  for (size_t i = 0; i < fields.size(); ++i) {
    const ColumnRole role = i < dialect.Columns.size() ? dialect.Columns[i] : ColumnRole::kIgnored;
    switch (role) {
      case ColumnRole::kEsperanto: placed.Places[kEsperantoPlace] = fields[i]; break;
      case ColumnRole::kGerman: placed.Places[kGermanPlace] = fields[i]; german = true; break;
      case ColumnRole::kLevelDE: placed.Places[kLevelDEPlace] = fields[i]; break;
      case ColumnRole::kLevelED: placed.Places[kLevelEDPlace] = fields[i]; break;
      case ColumnRole::kDeletion: placed.Deletion = fields[i]; break;
      case ColumnRole::kIgnored:
        // Columns the list gave to other things (tags, decks) are no news.
        read.OtherColumns = read.OtherColumns || (i >= dialect.Columns.size() && !fields[i].empty());
        break;
    }
  }
  if (!german) placed.Count = 1;
  return placed;
}

// Puts the changed text of a field into its buffer and the field's view on it.
void Change(std::string_view& field, std::string changed, std::string& buffer) {
  buffer = std::move(changed);
  field = buffer;
}

}  // namespace

void ReadListLine(std::string_view line, const ListDialect& dialect, const WordRules& rules, const WordWidths& widths,
                  int start_level, ListLineScratch& scratch, ListLine& read) {
  read.Deleted = false;
  read.OtherColumns = false;
  read.DroppedFromHtml = 0;
  read.Spellings = LetterSpellings{};
  SplitDelimitedViews(line, dialect.Separator, scratch.Split);
  if (!scratch.Split.Problem.empty()) {
    read.Pair = Refused("malformed line: " + scratch.Split.Problem);
    return;
  }
  PlacedFields placed = PlaceFields(scratch.Split.Fields, dialect, read);
  std::string_view* fields = placed.Places;
  if (rules.SpreadsheetGuards) {
    for (size_t i = 0; i < placed.Count; ++i) fields[i] = WithoutSpreadsheetGuard(fields[i]);
    placed.Deletion = WithoutSpreadsheetGuard(placed.Deletion);
  }
  if (dialect.Html) {
    for (size_t i = 0; i < placed.Count && i <= kGermanPlace; ++i) {
      Change(fields[i], PlainTextOfHtml(fields[i], read.DroppedFromHtml), scratch.Changed[i]);
    }
  }
  read.Spellings = FindLetterSpellings(fields[kEsperantoPlace]);
  read.Languages = dialect.ColumnsByPlace ? FindPairLanguages(fields[kEsperantoPlace], fields[kGermanPlace])
                                          : PairLanguages{};
  if (rules.XSystem) {
    if (read.Spellings.XSystem) {
      Change(fields[kEsperantoPlace], FromXSystem(fields[kEsperantoPlace]), scratch.Changed[kEsperantoPlace]);
    }
    // The learner said how the list is written: its pairs are letters now,
    // and "ch" or "sh" are what they are (flughaveno).
    read.Spellings.XSystem = false;
    read.Spellings.HSystem = false;
  }
  if (!placed.Deletion.empty() && placed.Deletion != "*") {
    read.Pair = Refused("the deletion mark \"" + PrintableUtf8(placed.Deletion) + "\" is neither \"*\" nor empty");
    return;
  }
  read.Deleted = placed.Deletion == "*";
  ReadImportFields(std::span<const std::string_view>(fields, placed.Count), dialect.Separator, widths, start_level,
                   dialect.OwnExport, scratch.Converted, read.Pair);
  if (read.Pair.Verdict != ImportVerdict::kPair) read.Spellings = LetterSpellings{};
}
