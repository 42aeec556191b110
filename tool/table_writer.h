// The table tool's own writes to a table file: creating a new, empty word
// table, and sealing a table after an import that a failed write cut short.
// The trainer never creates a table; all other writes go through table/.
#ifndef NELVAS_TOOL_TABLE_WRITER_H_
#define NELVAS_TOOL_TABLE_WRITER_H_

#include <cstdint>
#include <string>

// The date written into a new header.
struct TableDate {
  int Year;   // e.g. 2024
  int Month;  // 1 to 12
  int Day;    // 1 to 31
};
TableDate Today();

// The bytes of an empty word table: version 3, the date, no records, the
// fields F1 and F2 C(width), F12 and F21 N(1,0), 0x0D and 0x1A.
std::string EmptyWordTableBytes(int word_width, const TableDate& date);

// Creates `path`, which must not exist yet, holding `bytes`. Returns 0 or
// the errno of the failed step; a file that could not be written whole is
// removed again.
int CreateTableFile(const std::string& path, const std::string& bytes);

// Puts the end-of-file marker right after record `record_count` of the open
// table `file`: after a failed append the marker may have been overwritten
// by the start of a record that is no longer counted. Returns a TableStatus code.
int16_t SealTable(int file, uint16_t header_length, uint16_t record_length, int32_t record_count);

#endif  // NELVAS_TOOL_TABLE_WRITER_H_
