/*
 * Fills an image from a handle that is already open, whole or with just the header and the last
 * record, and answers questions about records, words and levels from that memory. Both ways of
 * reading share one path: the header first, then the records, and the first failure ends it with a
 * worded reason. The views given out point into the image, so it must outlive them unchanged. For
 * a rewrite, TableKeeping gathers the kept records as runs and PiecesOf puts them between the new
 * header and the end marker.
 */
#include "tool/access/table_image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "table/header_fields.h"
#include "table/table_io.h"
#include "tool/access/field_views.h"
#include "tool/access/word_table_defaults.h"

std::string ReadFailure(int16_t status) {
  if (status == kShortRead || status == kTableShortened || status == kTableRemoved) {
    return "the file ends before its last record";
  }
  // Any other status is taken as an errno value, which strerror puts into words.
  return std::string("cannot read it: ") + strerror(status);
}

namespace {

// Reads the header and records `first` to `record_count` into `image`.
bool ReadImageFrom(uint16_t header_length, int32_t record_count, int32_t first, TableImage& image,
                   std::string& failure) {
  WordTable& fields = image.Handle;
  image.RecordLength = fields.RecordLength;
  image.RecordCount = std::max<int32_t>(record_count, 0);
  image.Header.assign(header_length, '\0');
  const int16_t header_read =
      ReadBytesAt(fields.TableFile, reinterpret_cast<uint8_t*>(image.Header.data()), header_length, 0);
  if (header_read != 0) {
    failure = ReadFailure(header_read);
    return false;
  }
  // Keeps the start within the table even when it is empty: for 0 records, first becomes 1 and the
  // count below 0 - 1 + 1 = 0. With 10 records, first = 10 reads one record and first = 1 reads
  // all ten.
  first = std::clamp<int32_t>(first, 1, std::max<int32_t>(image.RecordCount, 1));
  const int16_t status = ReadRecordBlock(fields, first, std::max<int32_t>(image.RecordCount - first + 1, 0), image.Records);
  if (status != 0) {
    failure = ReadFailure(status);
    return false;
  }
  fields.RecordBuffer.assign(size_t{image.RecordLength} + 1, ' ');
  return true;
}

}  // namespace

bool ReadTableImage(uint16_t header_length, int32_t record_count, TableImage& image, std::string& failure) {
  return ReadImageFrom(header_length, record_count, 1, image, failure);
}

bool ReadTableHead(uint16_t header_length, int32_t record_count, TableImage& image, std::string& failure) {
  // image.RecordCount still gives the full number here: of 500 records only number 500 is in
  // memory, so the walks over every record must not be used on such an image.
  return ReadImageFrom(header_length, record_count, record_count, image, failure);
}

std::string_view RecordBytes(const TableImage& image, int32_t k) { return BlockRecordBytes(image.Records, k); }

void LoadImageRecord(TableImage& image, int32_t k) { LoadBlockRecord(image.Handle, image.Records, k); }

bool IsDeletedRecord(const TableImage& image, int32_t k) { return BlockRecordFlag(image.Records, k) == kDeletedFlag; }

std::string StoredWord(const TableImage& image, const char* field) {
  FieldValue value{"", 0.0, false};
  GetValue(image.Handle, field, value);
  return value.Text;
}

namespace {

// The bytes of field `index` of record k; false when there is no such field.
bool FieldBytesAt(const TableImage& image, int32_t k, int index, std::string_view& bytes) {
  if (index < 0 || index >= image.Handle.FieldCount) return false;
  const FieldDescriptor& descriptor = image.Handle.Fields[index];
  const std::string_view record = RecordBytes(image, k);
  const size_t start = FieldOffsetInRecord(descriptor);
  // A descriptor may reach past the record's end. Without this test substr would cut the field
  // short, or throw when the start itself lies beyond the record.
  if (start + descriptor.Length > record.size()) return false;
  bytes = record.substr(start, descriptor.Length);
  return true;
}

}  // namespace

std::string_view StoredWordAt(const TableImage& image, int32_t k, int field_index) {
  std::string_view word;
  // FieldBytesAt must come first: it turns away an index such as -1 before Fields is indexed with
  // it.
  if (!FieldBytesAt(image, k, field_index, word) || image.Handle.Fields[field_index].FieldType != 'C') return {};
  return WithoutFillingBlanks(word);
}

int StoredLevel(const TableImage& image, const char* field) { return ReadLevelOf(image.Handle, field); }

namespace {

// Records first .. first + count - 1 of the image, as they lie there.
std::string_view RecordRun(const TableImage& image, int32_t first, int32_t count) {
  // One view can span several records because they lie back to back in the block, each
  // RecordLength bytes long.
  return {RecordBytes(image, first).data(), size_t(count) * image.RecordLength};
}

}  // namespace

RewrittenTable TableKeeping(const TableImage& image, const std::vector<bool>& keep, const CalendarDate& date) {
  RewrittenTable table;
  int32_t kept = 0;
  for (int32_t k = 1; k <= image.RecordCount;) {
    if (!keep[size_t(k - 1)]) {
      ++k;
      continue;
    }
    // Extends the run to the first record not kept, so end is one past it. Keeping records 1, 2
    // and 4 of 4 gives two runs, of two records and of one, and kept = 3.
    int32_t end = k + 1;
    while (end <= image.RecordCount && keep[size_t(end - 1)]) ++end;
    table.Runs.push_back(RecordRun(image, k, end - k));
    kept += end - k;
    k = end;
  }
  // Comes after the loop because the header carries the number of records kept.
  table.Header = HeaderAnew(image.Header, kept, date);
  return table;
}

std::vector<std::string_view> PiecesOf(const RewrittenTable& table) {
  // Static, because the last piece points at this byte after the function has returned.
  static const char marker = static_cast<char>(kEndOfFileMarker);
  std::vector<std::string_view> pieces;
  pieces.reserve(table.Runs.size() + 2);
  pieces.emplace_back(table.Header);
  pieces.insert(pieces.end(), table.Runs.begin(), table.Runs.end());
  pieces.emplace_back(&marker, 1);
  return pieces;
}
