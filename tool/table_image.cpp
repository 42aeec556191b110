/*
 * Keeps a whole table in memory, header and records as two strings, and reads single records,
 * numbered from 1, out of it. ReadTableImage comes first and needs image.Fields to carry the
 * record length already. LoadImageRecord then copies one record into the field handle, and
 * StoredWord and StoredLevel answer for the record loaded last. TableBytesKeeping goes the other
 * way, building a new file's bytes from the stored header and the chosen records.
 */
#include "tool/table_image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "table/file_io.h"
#include "table/little_endian.h"
#include "tool/table_layout.h"

namespace {

// Reads exactly `count` bytes at `position` into `bytes`, in as many calls
// as the operating system needs.
bool ReadExactly(int file, uint64_t position, size_t count, std::string& bytes, std::string& failure) {
  bytes.resize(count);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = FileOps.ReadAt(file, bytes.data() + done, count - done, static_cast<off_t>(position + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failure = std::string("cannot read it: ") + strerror(errno);
      return false;
    }
    // At the end of the file done stops growing, so without this exit the loop would never finish.
    if (got == 0) {
      failure = "the file ends before its last record";
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

bool ReadTableImage(int file, uint16_t header_length, int32_t record_count, TableImage& image,
                    std::string& failure) {
  image.RecordLength = image.Fields.RecordLength;
  // A negative count, cast to size_t below, would ask for an enormous block.
  image.RecordCount = std::max<int32_t>(record_count, 0);
  if (!ReadExactly(file, 0, header_length, image.Header, failure)) return false;
  const size_t record_bytes = size_t{image.RecordLength} * static_cast<size_t>(image.RecordCount);
  if (!ReadExactly(file, header_length, record_bytes, image.Records, failure)) return false;
  image.Fields.RecordBuffer.assign(size_t{image.RecordLength} + 1, ' ');
  return true;
}

std::string_view RecordBytes(const TableImage& image, int32_t k) {
  // Record 3 of 50-byte records starts at byte 100. The view points into image.Records and holds
  // only while that string is unchanged.
  return std::string_view(image.Records).substr(size_t(k - 1) * image.RecordLength, image.RecordLength);
}

void LoadImageRecord(TableImage& image, int32_t k) {
  // The handle's window starts after the flag byte, as the trainer's does.
  const std::string_view bytes = RecordBytes(image, k);
  if (!bytes.empty()) std::copy(bytes.begin() + 1, bytes.end(), image.Fields.RecordBuffer.begin());
  image.Fields.CurrentRecord = k;
}

bool IsDeletedRecord(const TableImage& image, int32_t k) {
  const std::string_view bytes = RecordBytes(image, k);
  return !bytes.empty() && static_cast<uint8_t>(bytes[0]) == kDeletedFlag;
}

std::string StoredWord(const TableImage& image, const char* field) {
  FieldValue value{"", 0.0, false};
  GetValue(image.Fields, field, value);
  return value.Text;
}

int StoredLevel(const TableImage& image, const char* field) {
  // NAN makes a number that GetValue leaves unset come out as -1, not as level 0.
  FieldValue value{"", NAN, false};
  GetValue(image.Fields, field, value);
  if (!std::isfinite(value.Number) || std::fabs(value.Number) > 1e6) return -1;
  return static_cast<int>(std::round(value.Number));  // halves away from zero, as the trainer rounds
}

std::string TableBytesKeeping(const TableImage& image, const std::vector<bool>& keep, const uint8_t date[3]) {
  std::string bytes = image.Header;
  int32_t kept = 0;
  for (int32_t k = 1; k <= image.RecordCount; ++k) {
    if (!keep[size_t(k - 1)]) continue;
    bytes.append(RecordBytes(image, k));
    ++kept;
  }
  bytes.push_back(static_cast<char>(kEndOfFileMarker));
  // Taken after the last append, because growing the string may move its bytes.
  uint8_t* header = reinterpret_cast<uint8_t*>(bytes.data());
  header[kHeaderYearAt] = date[0];
  header[kHeaderMonthAt] = date[1];
  header[kHeaderDayAt] = date[2];
  PutUInt32LE(header + kRecordCountAt, static_cast<uint32_t>(kept));
  return bytes;
}
