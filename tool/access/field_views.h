// The fields of the loaded record as views into its bytes, for the walks
// over every record (check, export): the descriptors are found once per
// walk, and a word is looked at where it lies instead of copied out.
#ifndef NELVAS_TOOL_ACCESS_FIELD_VIEWS_H_
#define NELVAS_TOOL_ACCESS_FIELD_VIEWS_H_

#include <cstddef>
#include <string_view>

#include "pairs/word_pairs.h"  // WithoutFillingBlanks
#include "table/loaded_fields.h"  // LoadedFieldBytes
#include "table/word_table.h"

// The four fields of a word table, as indices of their descriptors (-1 when missing).
struct WordFieldIndices {
  int Esperanto, German, LevelDE, LevelED;
};
WordFieldIndices FindWordFields(const WordTable& record);

// The level that a level field holds as one digit, alone or after blanks,
// the way nearly every table stores it; -1 for any other text.
int SingleDigitLevel(std::string_view bytes);

// Where a field lies in the bytes of a record as a block holds them (its
// deletion flag first), found once for a walk that takes each record's
// fields where the block holds them instead of loading it into a handle.
struct FieldPlace {
  int At = -1;        // its first byte, -1 when it does not lie within them
  size_t Length = 0;  // its bytes
};
// The place of field `index` of `table` when it is of `type` (0: any type)
// and lies wholly within a record's bytes; no place (At -1) otherwise.
FieldPlace PlaceInRecord(const WordTable& table, int index, char type);
// Whether LoadedFieldBytes finds field `index` of `type` in the record
// window but the field reaches the window's last byte, which holds 0 and
// no byte of the record: a walk then takes that field from the window.
bool ReachesPastRecord(const WordTable& table, int index, char type);
// The bytes at `place` of `record` (a record as a block holds it), empty for no place.
inline std::string_view BytesAt(std::string_view record, FieldPlace place) {
  return place.At < 0 ? std::string_view() : record.substr(size_t(place.At), place.Length);
}

#endif  // NELVAS_TOOL_ACCESS_FIELD_VIEWS_H_
