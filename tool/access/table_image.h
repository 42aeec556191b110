// A word table read whole into memory, for the subcommands that look at
// every pair (find, stats, due, dedupe) and those that write the table anew
// without some of its records (delete, pack, dedupe).
//
// One read of the whole file is far quicker than one read per record, and
// 65,535 records of two 40-byte words are about 5 MB.
#ifndef NELVAS_TOOL_ACCESS_TABLE_IMAGE_H_
#define NELVAS_TOOL_ACCESS_TABLE_IMAGE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "seam/clock.h"
#include "table/header_fields.h"  // HeaderAnew
#include "table/record_blocks.h"
#include "table/table_layout.h"  // kDeletedFlag
#include "table/word_table.h"
#include "text/code_page_judgement.h"

struct TableImage {
  std::string Path;         // the table's file name
  std::string Header;       // the header and descriptors, HeaderLength bytes
  uint16_t RecordLength;    // bytes per record, the deletion flag among them
  int32_t RecordCount;      // records in Records
  RecordBlock Records;      // records 1 to RecordCount, read in one read
  WordTable Handle;         // the handle on the open file, and the record that LoadImageRecord put there
  CodePageJudgement CodePage;  // the code page of its words and how it was judged (Handle.WordCodePage is its page)
};

// Reads the header of `header_length` bytes and records 1 to
// `record_count` through the storage into `image`, whose Handle must be a
// handle on the open table already. False when the file does not hold them
// all; `failure` says why.
bool ReadTableImage(uint16_t header_length, int32_t record_count, TableImage& image, std::string& failure);

// The same for a change of one record, which needs not the others: reads
// the header and, to make sure that the file holds every record, only the
// last one, which is then all that image.Records holds. As much time and
// memory for a table of 65,535 records as for one of ten.
bool ReadTableHead(uint16_t header_length, int32_t record_count, TableImage& image, std::string& failure);

// Makes record k (from 1) the one that GetText and GetValue on image.Handle read.
void LoadImageRecord(TableImage& image, int32_t k);

// Why a read of the storage failed (its TableStatus), as the workbench's
// messages say it: a file that came up short ends too early, whatever else
// it shows.
std::string ReadFailure(int16_t status);
// The record's flag byte is "*".
bool IsDeletedRecord(const TableImage& image, int32_t k);
// The bytes of record k, its flag among them.
std::string_view RecordBytes(const TableImage& image, int32_t k);

// The loaded record's word in `field`, without the blanks that fill it.
std::string StoredWord(const TableImage& image, const char* field);
// The loaded record's level in `field` as the trainer rounds it; -1 when
// the field holds no number.
int StoredLevel(const TableImage& image, const char* field);

// Record k's word in the character field whose descriptor has index
// `field_index` (as FieldIndex gives it), without the blanks that fill it,
// as a view into the image: what StoredWord gives once record k is loaded,
// for the walks over every record, which find the field once. Empty when
// there is no such character field.
std::string_view StoredWordAt(const TableImage& image, int32_t k, int field_index);

// A table to be written anew, held as the pieces of memory its bytes lie
// in: written piece by piece, it needs no copy of the whole table.
struct RewrittenTable {
  std::string Header;                  // header and descriptors, counting its records and dated
  std::vector<std::string_view> Runs;  // its records in order, in runs of records next to each other
};

// The table of the image's header and fields holding the records whose
// `keep` entry (index k - 1) is true, in their order, dated `date`. Its
// runs look into the image.
RewrittenTable TableKeeping(const TableImage& image, const std::vector<bool>& keep, const CalendarDate& date);

// Its bytes in order: the header, the runs and the end-of-file marker.
// They look into `table` and what its runs look into.
std::vector<std::string_view> PiecesOf(const RewrittenTable& table);

#endif  // NELVAS_TOOL_ACCESS_TABLE_IMAGE_H_
