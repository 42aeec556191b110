// The word table's own fields and limits, as the table tool writes and
// checks them. The file format's offsets and bytes are named in
// table/table_layout.h.
#ifndef NELVAS_TOOL_TABLE_LAYOUT_H_
#define NELVAS_TOOL_TABLE_LAYOUT_H_

#include <cstdint>

#include "shell/word_pairs.h"
#include "table/table_layout.h"

// The fields of a word table and the record limit are the word pairs'
// (shell/word_pairs.h); the width of the words in a new table is the tool's.
constexpr int kDefaultWordWidth = 40;

#endif  // NELVAS_TOOL_TABLE_LAYOUT_H_
