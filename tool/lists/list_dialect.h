// How a word list is written: what separates its fields, which of its first
// lines are statements about the list rather than pairs, whether its fields
// are HTML, and which column holds what.
//
// The decision is taken once for the whole list, before any line is read as
// a pair:
//   - A first line "sep=;" is a spreadsheet's statement of the separator.
//   - Lines beginning with "#" are comments; at the top of the list they are
//     the statements of a flash-card export ("#separator:tab", "#html:true",
//     "#columns:...", "#tags column:3").
//   - A first line whose fields all name columns (Deutsch, Esperanto; F1,
//     F2, also as "F1,C,40" the way spreadsheets name the columns of a
//     table; Front, Back; see list_header.h) is a header line: it says which
//     column is what, and holds no pair. The one that export writes marks
//     the list as a table's own export, whose blank words and deletion
//     column are the table's. Empty columns at the end of a line, which a
//     spreadsheet adds, change neither.
//   - Which column is what: --columns decides, and a header line or a
//     "#columns:" statement that names the columns otherwise is reported;
//     else the names of the list decide, else the columns' places.
//   - Without a statement, the separator is the one of tab, semicolon and
//     comma that the most lines hold outside quotes; on a tie, the one that
//     splits every line alike and most often ends the first field.
#ifndef NELVAS_TOOL_LISTS_LIST_DIALECT_H_
#define NELVAS_TOOL_LISTS_LIST_DIALECT_H_

#include <string>
#include <string_view>
#include <vector>

enum class ColumnRole {
  kIgnored,    // not imported
  kEsperanto,  // F1
  kGerman,     // F2
  kLevelDE,    // F12, the level German to Esperanto
  kLevelED,    // F21, the level Esperanto to German
  kDeletion    // "*" for a deleted record, as export writes it
};

// A column that the header line names with a name import does not know.
struct UnknownColumn {
  size_t Column;     // its place, from 1
  std::string Name;  // as the header line writes it
};

// What the command line decides instead of the list.
struct DialectChoices {
  char Separator = 0;               // --separator; 0 lets the list decide
  std::vector<ColumnRole> Columns;  // --columns; empty lets the list decide
  // What the kind of file decides, for another program's file made into lines:
  int Html = -1;                    // 1 the fields are HTML, 0 they are not, -1 the list decides
  bool Headerless = false;          // no line is a line of names, whatever it holds
  bool ByPlace = false;             // the columns given stand by the file's places, which no name said:
                                    // their words' languages are judged as a list's without names
};

struct ListDialect {
  char Separator = ',';             // between the fields of a line
  size_t FirstPairLine = 0;         // index of the first line after the statements and the header line
  bool Html = false;                // fields are HTML, to be reduced to plain text
  bool OwnExport = false;           // the header line is the one export writes
  std::vector<ColumnRole> Columns;  // the role of column 1, 2, ...; columns beyond them are ignored
  bool ColumnsChosen = false;       // whether --columns gave the roles
  bool ColumnsByPlace = false;      // no name and no --columns said which column is what: Esperanto first
  std::string ColumnsDisagreement;  // how the list's names of the columns differ from --columns; empty when they agree
  std::vector<UnknownColumn> UnknownColumns;  // named by the header line, unknown to import, and not imported
  std::string Problem;              // a statement of the list that cannot be followed; empty when none
};

ListDialect DecideDialect(const std::vector<std::string_view>& lines, const DialectChoices& choices);

// A comment line: its first character other than a blank is "#".
bool IsCommentLine(std::string_view line);

// Reads a separator given by name ("tab", "comma", "semicolon", "pipe",
// "colon", in any case) or as the character itself; false for another.
bool ReadSeparatorName(std::string_view name, char& separator);

// Reads the value of --columns: roles separated by commas, each one of "eo"
// (or "esperanto", "F1"), "de" ("deutsch", "german", "F2"), "F12" ("D->E"),
// "F21" ("E->D") or "-" (a column not imported). Returns empty on success,
// else what is wrong; the Esperanto and the German column must be named
// once each, the others at most once.
std::string ReadColumnRoles(const std::string& text, std::vector<ColumnRole>& roles);

#endif  // NELVAS_TOOL_LISTS_LIST_DIALECT_H_
