// The fields of the loaded record as views into its bytes, for the walks
// over every record: a field's descriptor is found once per walk, and a
// word is looked at where it lies instead of copied out by name.
#ifndef NELVAS_TABLE_LOADED_FIELDS_H_
#define NELVAS_TABLE_LOADED_FIELDS_H_

#include <cstddef>
#include <string_view>

#include "table/word_table.h"

// The bytes of field `index` of the loaded record as GetText gives them,
// when the field is of `type` (0: any type) and the handle reads the
// record (one past its count reads as nothing). False otherwise: the
// caller then takes the general way by name. Inline: the walks call it
// several times for every record.
inline bool LoadedFieldBytes(const WordTable& record, int index, char type, std::string_view& bytes) {
  if (index < 0 || index >= record.FieldCount || record.CurrentRecord > record.RecordCount) return false;
  const FieldDescriptor& field = record.Fields[index];
  if ((type != 0 && field.FieldType != type) || size_t{field.Offset} + field.Length > record.RecordBuffer.size()) {
    return false;
  }
  bytes = std::string_view(reinterpret_cast<const char*>(record.RecordBuffer.data()) + field.Offset, field.Length);
  return true;
}

#endif  // NELVAS_TABLE_LOADED_FIELDS_H_
