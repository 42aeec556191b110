// The fields of the loaded record as views into its bytes, for the walks
// over every record (check, export): the descriptors are found once per
// walk, and a word is looked at where it lies instead of copied out.
#ifndef NELVAS_TOOL_ACCESS_FIELD_VIEWS_H_
#define NELVAS_TOOL_ACCESS_FIELD_VIEWS_H_

#include <cstddef>
#include <string_view>

#include "pairs/word_pairs.h"  // WithoutFillingBlanks
#include "table/word_table.h"

// The four fields of a word table, as indices of their descriptors (-1 when missing).
struct WordFieldIndices {
  int Esperanto, German, LevelDE, LevelED;
};
WordFieldIndices FindWordFields(const WordTable& record);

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

// The level that a level field holds as one digit, alone or after blanks,
// the way nearly every table stores it; -1 for any other text.
int SingleDigitLevel(std::string_view bytes);

#endif  // NELVAS_TOOL_ACCESS_FIELD_VIEWS_H_
