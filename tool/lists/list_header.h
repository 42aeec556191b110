// The names that a word list gives its columns, in a first line of names
// or a flash-card statement "#columns:".
//
// A name says which column is what, wherever the column stands:
//   - the languages: "Esperanto" ("eo", "epo", "F1"), "Deutsch" ("German",
//     "Germana", "Germane", "de", "deu", "ger", "F2"), the names export and
//     spreadsheets write ("F1,C,40" names F1);
//   - the levels as export names them: "D->E" ("F12"), "E->D" ("F21");
//   - what flash-card programs name the two sides, the side asked first
//     taken as the Esperanto one, as the import takes the first column:
//     "Front" and "Back", "Vorderseite" and "Rückseite", "Term" and
//     "Definition", "Question" and "Answer", "Word", "Wort" or "Vorto" and
//     "Translation", "Übersetzung", "Traduko", "Meaning", "Bedeutung" or
//     "Signifo";
//   - "Tags", "Deck", "Notetype" and "GUID", columns that are not imported.
// Letters count in either case.
#ifndef NELVAS_TOOL_LISTS_LIST_HEADER_H_
#define NELVAS_TOOL_LISTS_LIST_HEADER_H_

#include <string>
#include <string_view>
#include <vector>

#include "tool/lists/list_dialect.h"

// The role a column name gives; false for a name that names none.
bool ReadColumnName(std::string_view name, ColumnRole& role);

// Whether the name is one of a language, not of a side: "Deutsch" says
// what the column holds, "Front" only where it stands.
bool ColumnNameSaysLanguage(std::string_view name);

// Reads a line of names: true when the Esperanto and the German column are
// named once each, the levels at most once, and no field is a level digit;
// `roles` then holds one role per field, and `unknown` the columns whose
// names import does not know ("Beispiel"), which are not imported. Empty
// fields at the end of the line (a spreadsheet's column left blank) are no
// fields. A line of words is no header, even where a word is also a name
// ("Esperanto,das Esperanto", "germana,deutsch").
bool ReadHeaderLine(std::string_view line, char delimiter, std::vector<ColumnRole>& roles,
                    std::vector<UnknownColumn>& unknown);

// Reads the names of a "#columns:" statement, which names the columns for
// sure: a name it does not know is a column not imported. False, leaving
// `roles` alone, when the Esperanto or the German column is not named once.
bool ReadStatedColumns(std::string_view names, char delimiter, std::vector<ColumnRole>& roles);

// A role in the words of --columns: eo, de, F12, F21, "-" for a column not
// imported, "*" for export's deletion column.
const char* ColumnRoleName(ColumnRole role);

#endif  // NELVAS_TOOL_LISTS_LIST_HEADER_H_
