// The byte layout of a word table file as the table tool writes and checks it.
//
// The tool creates tables (the trainer never does) and inspects them without
// opening them for writing, so it needs the layout itself: the positions
// below are the ones that table/word_table.h describes.
//
//   OFFSET  SIZE  DESCRIPTION (header)
//   0       1     version byte, 0x03 for dBASE III without memo
//   1       3     year - 1900, month, day of the last update
//   4       4     record count, signed 32-bit little-endian
//   8       2     header length: 32 + 32 * fields + 1
//   10      2     record length, deletion flag included
//   12      20    reserved, zero
//
//   OFFSET  SIZE  DESCRIPTION (field descriptor, 32 bytes each from offset 32)
//   0       11    name, zero-filled
//   11      1     type letter
//   12      4     reserved, zero
//   16      1     length
//   17      1     decimal count
//   18      14    reserved, zero
//
// The descriptors end with 0x0D; the records follow at the header length,
// and 0x1A follows the last record.
#ifndef NELVAS_TOOL_TABLE_LAYOUT_H_
#define NELVAS_TOOL_TABLE_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "table/little_endian.h"

constexpr size_t kHeaderSize = 32;
constexpr size_t kDescriptorSize = 32;
constexpr size_t kVersionOffset = 0;
constexpr size_t kUpdateYearOffset = 1;
constexpr size_t kUpdateMonthOffset = 2;
constexpr size_t kUpdateDayOffset = 3;
constexpr size_t kRecordCountOffset = 4;
constexpr size_t kHeaderLengthOffset = 8;
constexpr size_t kRecordLengthOffset = 10;

constexpr size_t kFieldNameSize = 11;
constexpr size_t kFieldTypeOffset = 11;
constexpr size_t kFieldLengthOffset = 16;
constexpr size_t kFieldDecimalsOffset = 17;

constexpr uint8_t kDbase3Version = 0x03;
constexpr uint8_t kDbase3MemoVersion = 0x83;  // the same layout with a memo file beside it
constexpr uint8_t kDescriptorTerminator = 0x0D;
constexpr uint8_t kEndOfFileMarker = 0x1A;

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

// The trainer's rule for a table name: ".dbf" is added when the name holds
// no "." at all (a point in a directory part counts).
inline std::string TablePathOf(const std::string& name) {
  return name.find('.') == std::string::npos ? name + ".dbf" : name;
}

#endif  // NELVAS_TOOL_TABLE_LAYOUT_H_
