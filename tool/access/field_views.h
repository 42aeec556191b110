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

#endif  // NELVAS_TOOL_ACCESS_FIELD_VIEWS_H_
