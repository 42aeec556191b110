// The word table's own fields and limits, as the table tool writes and
// checks them. The file format's offsets and bytes, byte 29 (the language
// driver) among them, are named in table/table_layout.h.
#ifndef NELVAS_TOOL_ACCESS_WORD_TABLE_DEFAULTS_H_
#define NELVAS_TOOL_ACCESS_WORD_TABLE_DEFAULTS_H_

#include <cstdint>

#include "pairs/word_pairs.h"
#include "table/table_layout.h"

// The fields of a word table and the record limit are the word pairs'
// (pairs/word_pairs.h); the width of the words in a new table is the tool's.
constexpr int kDefaultWordWidth = 40;

#endif  // NELVAS_TOOL_ACCESS_WORD_TABLE_DEFAULTS_H_
