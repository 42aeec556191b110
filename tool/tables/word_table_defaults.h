// The word table's own fields and limits, as the table tool writes and
// checks them. The file format's offsets and bytes are named in
// table/table_layout.h.
#ifndef NELVAS_TOOL_TABLES_WORD_TABLE_DEFAULTS_H_
#define NELVAS_TOOL_TABLES_WORD_TABLE_DEFAULTS_H_

#include <cstdint>

#include "pairs/word_pairs.h"
#include "table/table_layout.h"

// Header byte 29, the language driver, names the code page of the text
// fields. Readers that go by it (dbfread, dbf, GDAL, csvkit) decode a table
// that states none as ASCII and fail on its first letter beyond it.
constexpr int kLanguageDriverAt = 29;
constexpr uint8_t kCodePage437Driver = 0x01;  // code page 437, US MS-DOS

// The fields of a word table and the record limit are the word pairs'
// (pairs/word_pairs.h); the width of the words in a new table is the tool's.
constexpr int kDefaultWordWidth = 40;

#endif  // NELVAS_TOOL_TABLES_WORD_TABLE_DEFAULTS_H_
