/*
 * Sums one byte per record, with the record count and sizes taken from the 32-byte header; an
 * unopenable file or short header gives 0.
 */
#include "tests/bench/pread_loop.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "table/little_endian.h"

uint64_t PlainPreadLoop(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  uint8_t header[32] = {};
  if (pread(fd, header, sizeof header, 0) != 32) {
    close(fd);
    return 0;
  }
  const uint32_t count = header[4] | (header[5] << 8) | (header[6] << 16) | (uint32_t{header[7]} << 24);
  // The 1 skips the first record's flag byte, so a window holds one record's fields, then the byte
  // after that record.
  const uint16_t data_start = GetUInt16LE(header + 8) + 1;
  const uint16_t length = GetUInt16LE(header + 10);
  std::vector<unsigned char> window(length + 1);
  uint64_t sum = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const off_t at = static_cast<off_t>(k) * length + data_start;
    // The last window reaches one byte past the last record, so a short read is accepted.
    if (pread(fd, window.data(), length, at) <= 0) break;
    // The record's last field byte: at length 50, fields fill 0 to 48.
    sum += window[length - 2];
  }
  close(fd);
  return sum;
}
