// One line of a word list read the way its dialect says: the columns put in
// their places, HTML reduced to plain text, the x-system turned into the
// Esperanto letters when asked, and the pair checked against the table.
#ifndef NELVAS_TOOL_LISTS_LIST_LINE_H_
#define NELVAS_TOOL_LISTS_LIST_LINE_H_

#include <string>
#include <string_view>

#include "tool/lists/delimited_text.h"

#include "tool/lists/import_line.h"
#include "tool/words/letter_spellings.h"
#include "tool/lists/list_dialect.h"
#include "tool/words/word_languages.h"

// How the import treats the words beyond the list's own dialect.
struct WordRules {
  bool XSystem = false;  // turn cx, gx, hx, jx, sx, ux of the Esperanto word into the letters
  bool SpreadsheetGuards = false;  // take off the apostrophe export --spreadsheet put before a cell
};

struct ListLine {
  ImportedPair Pair;          // the pair, an empty line or the reason for refusing the line
  bool Deleted = false;       // the deletion column holds "*"
  bool OtherColumns = false;  // a column that is not imported holds text
  int DroppedFromHtml = 0;    // sound references and comments dropped from the words of an HTML list
  LetterSpellings Spellings;  // the ways of writing the letters that the stored Esperanto word shows as written
  PairLanguages Languages;    // what the words show of their language, where no name placed the columns
};

// What reading a line needs beside the line, kept from line to line by a
// caller that reads thousands: the fields are views into the line or into
// these buffers, which keep their memory instead of asking for new.
struct ListLineScratch {
  DelimitedViews Split;         // the line's fields
  std::string Changed[4];       // the words and levels as the rules changed them (HTML, x-system)
  ProgramText Converted{true, "", ""};  // a word in the program's form
};

// The line goes into `read`, whose words keep their buffers from line to line.
void ReadListLine(std::string_view line, const ListDialect& dialect, const WordRules& rules, const WordWidths& widths,
                  int start_level, ListLineScratch& scratch, ListLine& read);

#endif  // NELVAS_TOOL_LISTS_LIST_LINE_H_
