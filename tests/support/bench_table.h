// The large word table that the benchmarks share, and the plain read loop
// that they measure the storage against.
#ifndef NELVAS_TESTS_SUPPORT_BENCH_TABLE_H_
#define NELVAS_TESTS_SUPPORT_BENCH_TABLE_H_

#include <cstdint>
#include <string>

constexpr int kBenchRecords = 65535;

// Writes a word table of `records` records (F1, F2 C(40), F12, F21 N(1,0))
// to `path`: words "vorto<n>" and "Wort<n>", levels 0-9 spread evenly over
// the table except that level `late_level` (when 0..9) is given only to the
// last `late_count` records of direction 1.
void WriteBenchTable(const std::string& path, int records = kBenchRecords, int late_level = -1,
                     int late_count = 0);

// The bytes of the benchmarks' table at its full size, kBenchRecords
// records, which is also the most a word table may hold. Built once per
// test program, since the record limit's tests need it again and again.
const std::string& FullWordTableBytes();
// Table bytes in the layout of WriteBenchTable cut to their first `records`
// records: the header count set, the end-of-file marker behind them.
std::string FirstRecordsOf(const std::string& table_bytes, int records);

// Reads every record window of the table at `path` with one pread each,
// as the storage does, and returns a checksum so the work is not optimised
// away. The peer that the table walks are measured against.
uint64_t PlainPreadLoop(const std::string& path);

#endif  // NELVAS_TESTS_SUPPORT_BENCH_TABLE_H_
