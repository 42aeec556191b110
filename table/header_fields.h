// The one writer of each field of a table file's header, and the one
// reckoning of where a record and a field lie in the file: the storage,
// the word pairs and the table tool all call these, so that the layout
// drawn in table/word_table.h is written in one place only.
#ifndef NELVAS_TABLE_HEADER_FIELDS_H_
#define NELVAS_TABLE_HEADER_FIELDS_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "seam/clock.h"
#include "table/word_table.h"

// Header bytes 1 to 3, the date of last update: the year since 1900, the
// month and the day.
void PutHeaderDate(uint8_t* header, const CalendarDate& date);
// Header bytes 4 to 7: the record count, little-endian.
void PutRecordCount(uint8_t* header, int32_t count);
// The header `header` (header and descriptors) of a table written anew:
// it counts `count` records and carries `date` as its last change.
std::string HeaderAnew(std::string header, int32_t count, const CalendarDate& date);

// Where record k (from 1), its deletion flag first, starts in a file whose
// header is `header_length` bytes and whose records are `record_length`
// bytes: H + (k-1)*L. In 64 bits, so that no count near the 32-bit limit
// wraps a position back into the header. Record RecordCount + 1 is where
// the end-of-file marker stands.
off_t RecordOffset(uint32_t header_length, uint32_t record_length, int64_t k);
// The same for the open `table`.
off_t RecordOffset(const WordTable& table, int64_t k);
// Where the bytes of `field` start in a record, its deletion flag first.
size_t FieldOffsetInRecord(const FieldDescriptor& field);

// One field of a new table.
struct NewTableField {
  const char* Name;  // at most 10 characters
  char Type;         // its type letter
  uint8_t Length;    // its width
  uint8_t Decimals;  // its decimal count
};
// The bytes of a new table without records: the version byte of dBASE III,
// `date` as its last update, no records, `language_driver` in header byte
// 29, the descriptors of `fields`, the descriptor terminator and the
// end-of-file marker.
std::string NewTableBytes(const NewTableField* fields, size_t count, const CalendarDate& date,
                          uint8_t language_driver);

#endif  // NELVAS_TABLE_HEADER_FIELDS_H_
