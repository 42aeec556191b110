// One line of an imported word list, turned into a pair ready to store.
//
// A line holds the Esperanto word, the German word and, optionally, the
// level for German to Esperanto (F12) and for Esperanto to German (F21),
// the columns that an export writes. Empty level columns take the starting
// level of the import. Lines whose fields are all empty (spreadsheets write
// such rows) are skipped.
#ifndef NELVAS_TOOL_LISTS_IMPORT_LINE_H_
#define NELVAS_TOOL_LISTS_IMPORT_LINE_H_

#include <span>
#include <string>
#include <string_view>

#include "text/code_pages.h"
#include "text/text_conversion.h"

// The room that the table gives the two words, in bytes of its code page.
struct WordWidths {
  int Esperanto;  // length of F1
  int German;     // length of F2
  CodePage Page = CodePage::kCodePage437;  // the table's code page, which the words are stored in
};

enum class ImportVerdict {
  kPair,     // a pair to store
  kEmpty,    // nothing on the line
  kRejected  // the line cannot be stored; Problem says why
};

struct ImportedPair {
  ImportVerdict Verdict;  // what the line gave
  std::string Esperanto;  // F1 as the table stores it (the program's form in code page 437), not padded
  std::string German;     // F2 as the table stores it, not padded
  int LevelDE;            // the level for F12, 0 to 9
  int LevelED;            // the level for F21, 0 to 9
  std::string Problem;    // why a rejected line was rejected
};

// Reads the fields of a line already split and put in the order Esperanto,
// German, F12, F21 (the level columns may be missing). `blank_words` lets a
// word be empty, as a table's own export holds a pair stored blank;
// `delimiter` names the separator in the message for a line of one field.
// The pair goes into `pair`, the words converted through `converted`: both
// keep their buffers from line to line, for a caller that reads thousands.
void ReadImportFields(std::span<const std::string_view> fields, char delimiter, const WordWidths& widths,
                      int start_level, bool blank_words, ProgramText& converted, ImportedPair& pair);

// The line without the UTF-8 byte order mark that some spreadsheets put
// before the first line.
std::string_view WithoutByteOrderMark(std::string_view line);

#endif  // NELVAS_TOOL_LISTS_IMPORT_LINE_H_
