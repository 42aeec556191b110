// The byte layout of a word table file as the table tool writes and checks it.
//
// The tool creates tables (the trainer never does) and inspects them without
// opening them for writing, so it needs the layout itself. The layout is drawn in table/word_table.h and named in
// table/table_layout.h; what follows is what only the tool needs.
#ifndef NELVAS_TOOL_TABLE_LAYOUT_H_
#define NELVAS_TOOL_TABLE_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "table/little_endian.h"
#include "table/table_layout.h"

constexpr uint8_t kDbase3Version = 0x03;
constexpr uint8_t kDbase3MemoVersion = 0x83;  // the same layout with a memo file beside it

// The trainer counts words in 16-bit numbers.
constexpr int32_t kMaxWordRecords = 65535;

// The fields of a word table.
constexpr const char* kEsperantoField = "F1";
constexpr const char* kGermanField = "F2";
constexpr const char* kLevelFieldDE = "F12";  // German to Esperanto, "D->E"
constexpr const char* kLevelFieldED = "F21";  // Esperanto to German, "E->D"
constexpr int kDefaultWordWidth = 40;

// The record count is signed in the file.
inline int32_t GetInt32LE(const uint8_t* bytes) { return static_cast<int32_t>(GetUInt32LE(bytes)); }


#endif  // NELVAS_TOOL_TABLE_LAYOUT_H_
