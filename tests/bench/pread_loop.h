// The plain read loop that the benchmarks measure the storage against,
// compiled as the programs are (the tests' own code is compiled for a short
// build instead).
#ifndef NELVAS_TESTS_BENCH_PREAD_LOOP_H_
#define NELVAS_TESTS_BENCH_PREAD_LOOP_H_

#include <cstdint>
#include <string>

// Reads every record window of the table at `path` with one pread each,
// as the storage does, and returns a checksum so the work is not optimised
// away. The peer that the table walks are measured against.
uint64_t PlainPreadLoop(const std::string& path);

#endif  // NELVAS_TESTS_BENCH_PREAD_LOOP_H_
