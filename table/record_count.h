// Whether a table's header counts the records that its file holds.
//
// The storage serves the count that the header states, and two ways in
// which it disagrees with the file destroy data: a count larger than the
// records there shows phantom words of zero bytes, and writing to them
// fills the file up to the count; a count smaller than the records there
// (a writer that died before it updated the header) lets the next append
// overwrite the first record that is not counted.
//
// The records present are the whole records before the end-of-file
// marker. Bytes after a 0x1A that stands where the counted records end are
// no records (some writers leave stale bytes there), and neither are bytes
// after the last record that make no whole record. A file that ends right
// after its last record, without the marker, holds its records in full.
#ifndef NELVAS_TABLE_RECORD_COUNT_H_
#define NELVAS_TABLE_RECORD_COUNT_H_

#include <cstdint>
#include <climits>
#include <string>

#include "table/read_only_table.h"
#include "table/word_table.h"

// The shape of a table file, as far as its records are concerned.
struct RecordExtent {
  uint64_t FileSize;       // the file's size in bytes
  uint16_t HeaderLength;   // H: where record 1 starts
  uint16_t RecordLength;   // L: the bytes of one record, deletion flag included
  int32_t Counted;         // the header's record count
  // Counting stops after this many records: a file that holds more is
  // said to hold one more. A damaged file of gigabytes without a marker
  // is then not read record by record to its end.
  int32_t MostPresent = INT32_MAX;
};

// The whole records that the open `file` of shape `extent` holds before
// its end-of-file marker, into `present`; 0 or the status of a failed read.
// Reads nothing when the size alone decides, which it does for every table
// whose count agrees and that has no whole record beyond the counted ones.
int16_t CountRecordsPresent(int file, const RecordExtent& extent, int32_t& present);
// The same for a layout as found, and for the table open in `table`.
int16_t CountRecordsPresent(int file, const FoundLayout& layout, int32_t& present, int32_t most_present = INT32_MAX);
int16_t CountRecordsPresent(const WordTable& table, int32_t& present, int32_t most_present = INT32_MAX);

// "the header counts 9 records, but the file holds 12 whole records"
std::string DescribeCountDisagreement(int32_t counted, int32_t present);
// "the header counts 9 records, but the file holds more than 65535 whole
// records", for a count stopped at `most` (RecordExtent::MostPresent).
std::string DescribeCountBeyond(int32_t counted, int32_t most);

#endif  // NELVAS_TABLE_RECORD_COUNT_H_
