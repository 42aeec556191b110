// Counting the whole records a table file holds, to hold them against the
// count its header states.
#include "table/record_count.h"

#include <sys/stat.h>

#include <algorithm>

#include "table/header_fields.h"
#include "table/table_io.h"
#include "table/table_layout.h"

namespace {

// Where the record after the first k records starts: record k + 1, or
// the end-of-file marker after record k.
off_t RecordStart(const RecordExtent& extent, int64_t k) {
  return RecordOffset(extent.HeaderLength, extent.RecordLength, k + 1);
}

// The first record boundary from `first` to `last` that holds the
// end-of-file marker, or `last` when none does: a record never starts
// with 0x1A (its first byte is the deletion flag), the marker always does.
int16_t FindMarkerFrom(int file, const RecordExtent& extent, int64_t first, int64_t last, int32_t& present) {
  for (int64_t k = first; k < last; ++k) {
    uint8_t byte = 0;
    const int16_t status = ReadBytesAt(file, &byte, 1, RecordStart(extent, k));
    if (status != 0) return status;
    if (byte == kEndOfFileMarker) {
      present = static_cast<int32_t>(k);
      return 0;
    }
  }
  present = static_cast<int32_t>(last);
  return 0;
}

}  // namespace

int16_t CountRecordsPresent(int file, const RecordExtent& extent, int32_t& present) {
  present = extent.Counted;
  // A layout that cannot place its records is refused for that, not here.
  if (extent.RecordLength == 0 || extent.FileSize < extent.HeaderLength) {
    present = 0;
    return 0;
  }
  const uint64_t whole = (extent.FileSize - extent.HeaderLength) / extent.RecordLength;
  // More whole records than a count can say: as many as it can.
  const int64_t in_file = whole > uint64_t{INT32_MAX} ? int64_t{INT32_MAX} : static_cast<int64_t>(whole);
  const int64_t counted_at_most = std::min<int64_t>(in_file, int64_t{extent.MostPresent} + 1);
  if (extent.Counted >= 0 && extent.Counted == in_file) return 0;
  if (extent.Counted >= 0 && extent.Counted < in_file) {
    // The byte where the counted records end: the marker there ends the table.
    return FindMarkerFrom(file, extent, extent.Counted, counted_at_most, present);
  }
  // A count beyond the file (or a negative one): the records before a
  // marker that stands earlier, else every whole record.
  return FindMarkerFrom(file, extent, 0, counted_at_most, present);
}

int16_t CountRecordsPresent(int file, const FoundLayout& layout, int32_t& present, int32_t most_present) {
  const RecordExtent extent{layout.FileSize, layout.HeaderLength, layout.RecordLength, layout.RecordCount,
                            most_present};
  return CountRecordsPresent(file, extent, present);
}

int16_t CountRecordsPresent(const WordTable& table, int32_t& present, int32_t most_present) {
  present = table.RecordCount;
  struct stat status;
  if (FileOps.Stat(table.TableFile, &status) != 0) return StatusOfErrno();
  const RecordExtent extent{static_cast<uint64_t>(status.st_size), static_cast<uint16_t>(table.DataStart - 1),
                            table.RecordLength, table.RecordCount, most_present};
  return CountRecordsPresent(table.TableFile, extent, present);
}

std::string DescribeCountDisagreement(int32_t counted, int32_t present) {
  return "the header counts " + std::to_string(counted) + (counted == 1 ? " record" : " records") +
         ", but the file holds " + std::to_string(present) + (present == 1 ? " whole record" : " whole records");
}

std::string DescribeCountBeyond(int32_t counted, int32_t most) {
  return "the header counts " + std::to_string(counted) + (counted == 1 ? " record" : " records") +
         ", but the file holds more than " + std::to_string(most) + " whole records";
}
