/*
 * Holds a whole table in memory, answers questions about its records and builds the bytes of a new
 * table from those to be kept. ReadTableImage comes first and needs `image.Fields` set up with an
 * open descriptor; the other functions work from memory. StoredWord and StoredLevel read the
 * record that LoadImageRecord last loaded, while StoredWordOf and IsDeletedRecord take a record
 * number and need no loading.
 */
#include "tool/tables/table_image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "table/header_fields.h"
#include "table/table_io.h"
#include "tool/tables/word_table_defaults.h"

namespace {

// Why a read of the storage failed, as the workbench's messages say it: a
// file that came up short ends too early, whatever else it shows.
std::string ReadFailure(int16_t status) {
  if (status == kShortRead || status == kTableShortened || status == kTableRemoved) {
    return "the file ends before its last record";
  }
  // Any other status is taken as an errno value.
  return std::string("cannot read it: ") + strerror(status);
}

}  // namespace

bool ReadTableImage(uint16_t header_length, int32_t record_count, TableImage& image, std::string& failure) {
  WordTable& fields = image.Fields;
  image.RecordLength = fields.RecordLength;
  // A negative count in a header is read as no records.
  image.RecordCount = std::max<int32_t>(record_count, 0);
  image.Header.assign(header_length, '\0');
  const int16_t header_read =
      ReadBytesAt(fields.TableFile, reinterpret_cast<uint8_t*>(image.Header.data()), header_length, 0);
  if (header_read != 0) {
    failure = ReadFailure(header_read);
    return false;
  }
  // ReadRecordBlock reports through the global TableStatus, so it is checked before another table
  // call can change it.
  ReadRecordBlock(fields, 1, image.RecordCount, image.Records);
  if (TableStatus != 0) {
    failure = ReadFailure(TableStatus);
    return false;
  }
  fields.RecordBuffer.assign(size_t{image.RecordLength} + 1, ' ');
  return true;
}

std::string_view RecordBytes(const TableImage& image, int32_t k) { return BlockRecordBytes(image.Records, k); }

void LoadImageRecord(TableImage& image, int32_t k) { LoadBlockRecord(image.Fields, image.Records, k); }

bool IsDeletedRecord(const TableImage& image, int32_t k) { return BlockRecordFlag(image.Records, k) == kDeletedFlag; }

std::string StoredWord(const TableImage& image, const char* field) {
  FieldValue value{"", 0.0, false};
  GetValue(image.Fields, field, value);
  return value.Text;
}

// The result is a view into the image's records and must not outlive them. It is empty for an
// unknown field, one that is not a character field, or one that runs past the record.
std::string_view StoredWordOf(const TableImage& image, int32_t k, const char* field) {
  const int index = FindField(image.Fields, field);
  if (index < 0 || image.Fields.Fields[index].FieldType != 'C') return {};
  const FieldDescriptor& descriptor = image.Fields.Fields[index];
  const std::string_view record = RecordBytes(image, k);
  const size_t start = FieldOffsetInRecord(descriptor);
  if (start + descriptor.Length > record.size()) return {};
  const std::string_view word = record.substr(start, descriptor.Length);
  const size_t last = word.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : word.substr(0, last + 1);
}

int StoredLevel(const TableImage& image, const char* field) { return ReadLevelOf(image.Fields, field); }

// `keep` needs an entry for each record, record k at k - 1: {true, false, true} copies records 1
// and 3 in that order and counts 2. Deletion flags are not consulted here.
std::string TableBytesKeeping(const TableImage& image, const std::vector<bool>& keep, const CalendarDate& date) {
  std::string bytes = image.Header;
  int32_t kept = 0;
  for (int32_t k = 1; k <= image.RecordCount; ++k) {
    if (!keep[size_t(k - 1)]) continue;
    bytes.append(RecordBytes(image, k));
    ++kept;
  }
  bytes.push_back(static_cast<char>(kEndOfFileMarker));
  // Taken only after the last append, since growing the string may move its bytes.
  uint8_t* header = reinterpret_cast<uint8_t*>(bytes.data());
  PutHeaderDate(header, date);
  PutRecordCount(header, kept);
  return bytes;
}
