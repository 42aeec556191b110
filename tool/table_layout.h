// The word table's own fields and limits, as the table tool writes and
// checks them. The file format's offsets and bytes are named in
// table/table_layout.h.
#ifndef NELVAS_TOOL_TABLE_LAYOUT_H_
#define NELVAS_TOOL_TABLE_LAYOUT_H_

#include <cstdint>

#include "table/table_layout.h"

// The trainer counts words in 16-bit numbers.
constexpr int32_t kMaxWordRecords = 65535;

// The fields of a word table.
constexpr const char* kEsperantoField = "F1";
constexpr const char* kGermanField = "F2";
constexpr const char* kLevelFieldDE = "F12";  // German to Esperanto, "D->E"
constexpr const char* kLevelFieldED = "F21";  // Esperanto to German, "E->D"
constexpr int kDefaultWordWidth = 40;

#endif  // NELVAS_TOOL_TABLE_LAYOUT_H_
