/*
 * Resolves word fields to descriptor indices, then turns an index into a bounds-checked place
 * within the record, so that bytes can be read without copying.
 */
#include "tool/access/field_views.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "tool/access/word_table_defaults.h"

WordFieldIndices FindWordFields(const WordTable& record) {
  return {FieldIndex(record, kEsperantoField), FieldIndex(record, kGermanField), FieldIndex(record, kLevelFieldDE),
          FieldIndex(record, kLevelFieldED)};
}

int SingleDigitLevel(std::string_view bytes) {
  if (bytes.empty()) return -1;
  const char digit = bytes.back();
  if (digit < '0' || digit > '9') return -1;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    // Only blanks may precede the digit: "  7" gives 7, "17" gives -1.
    if (bytes[i] != ' ') return -1;
  }
  return digit - '0';
}

FieldPlace PlaceInRecord(const WordTable& table, int index, char type) {
  if (index < 0 || index >= table.FieldCount) return {};
  const FieldDescriptor& field = table.Fields[index];
  // Offsets start after the record's first byte, hence the 1: offset 5 and length 5 just fit a
  // RecordLength of 11. Type 0 matches every field type.
  if ((type != 0 && field.FieldType != type) || size_t{1} + field.Offset + field.Length > table.RecordLength) return {};
  return {1 + field.Offset, field.Length};
}

bool ReachesPastRecord(const WordTable& table, int index, char type) {
  // A field that PlaceInRecord accepts lies within the record, so it cannot reach past.
  if (index < 0 || index >= table.FieldCount || PlaceInRecord(table, index, type).At >= 0) return false;
  const FieldDescriptor& field = table.Fields[index];
  return (type == 0 || field.FieldType == type) && size_t{field.Offset} + field.Length <= table.RecordBuffer.size();
}
