#include "tests/support/bench_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "tests/support/table_files.h"

namespace {

std::string BenchTableBytes(int records, int late_level, int late_count) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(records);
  for (int n = 1; n <= records; ++n) {
    int level_de = n % 10;
    if (late_level >= 0 && level_de == late_level) level_de = (late_level + 1) % 10;
    if (late_level >= 0 && n > records - late_count) level_de = late_level;
    const int level_ed = (n / 10) % 10;
    rows.push_back({"vorto" + std::to_string(n), "Wort" + std::to_string(n),
                    std::to_string(level_de), std::to_string(level_ed)});
  }
  return BuildTableBytes(WordTableFields(), rows);
}

uint16_t GetUInt16LE(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

void WriteBenchTable(const std::string& path, int records, int late_level, int late_count) {
  WriteFileBytes(path, BenchTableBytes(records, late_level, late_count));
}

const std::string& FullWordTableBytes() {
  static const std::string bytes = BenchTableBytes(kBenchRecords, -1, 0);
  return bytes;
}

std::string FirstRecordsOf(const std::string& table_bytes, int records) {
  const auto* header = reinterpret_cast<const unsigned char*>(table_bytes.data());
  const size_t header_length = GetUInt16LE(header + 8);
  const size_t record_length = GetUInt16LE(header + 10);
  std::string cut = table_bytes.substr(0, header_length + records * record_length) + '\x1A';
  for (int i = 0; i < 4; ++i) cut[4 + i] = static_cast<char>((static_cast<uint32_t>(records) >> (8 * i)) & 0xFF);
  return cut;
}

uint64_t PlainPreadLoop(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  unsigned char header[32] = {};
  if (pread(fd, header, sizeof header, 0) != 32) {
    close(fd);
    return 0;
  }
  const uint32_t count = header[4] | (header[5] << 8) | (header[6] << 16) | (uint32_t{header[7]} << 24);
  const uint16_t data_start = GetUInt16LE(header + 8) + 1;
  const uint16_t length = GetUInt16LE(header + 10);
  std::vector<unsigned char> window(length + 1);
  uint64_t sum = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const off_t at = static_cast<off_t>(k) * length + data_start;
    if (pread(fd, window.data(), length, at) <= 0) break;
    sum += window[length - 2];
  }
  close(fd);
  return sum;
}
