// Word lists kept in other programs' files: KVTML vocabularies, spreadsheets
// and Anki packages, told apart by their content (tool/formats/file_kind.h)
// and turned into the lines of a tab-separated list, which are then checked
// as any list's are: the same refusals, notices and duplicates.
#ifndef NELVAS_TOOL_IMPORTS_FOREIGN_LIST_H_
#define NELVAS_TOOL_IMPORTS_FOREIGN_LIST_H_

#include "tool/formats/file_kind.h"
#include "tool/imports/foreign_rows.h"
#include "tool/lists/list_lines.h"
#include "tool/imports/word_list.h"

// The largest file of another program read: it is read whole into memory.
constexpr uint64_t kLargestForeignFile = uint64_t{1} << 30;

// Reads the rest of `list`, whose first chunk showed it to be of `kind`,
// and checks the pairs it holds.
CheckedList CheckForeignList(ListReader& list, FileKind kind, const ListOptions& options, const WordWidths& widths);

// The lines that the whole file `bytes`, of `kind` (not text), gives, or why it gives none.
ForeignRows RowsOfForeignFile(std::string_view bytes, FileKind kind, const ListOptions& options);

#endif  // NELVAS_TOOL_IMPORTS_FOREIGN_LIST_H_
