// A word list file of any kind read and checked: a text list in its
// encoding, a UTF-16 one by its byte-order mark, or another program's file
// (tool/imports/foreign_list.h), as the one judgement of what a list file is
// (tool/lists/list_kind.h) tells them apart.
#ifndef NELVAS_TOOL_IMPORTS_WORD_LIST_FILE_H_
#define NELVAS_TOOL_IMPORTS_WORD_LIST_FILE_H_

#include "tool/imports/word_list.h"

// Reads the open list file `list` from where it stands to its end, through
// the file services, and judges its lines; a file that is no list of any
// kind is refused with what it is.
CheckedList CheckWordList(int list, const ListOptions& options, const WordWidths& widths);

#endif  // NELVAS_TOOL_IMPORTS_WORD_LIST_FILE_H_
