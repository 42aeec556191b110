// The large word table that the benchmarks share.
#ifndef NELVAS_TESTS_SUPPORT_BENCH_TABLE_H_
#define NELVAS_TESTS_SUPPORT_BENCH_TABLE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr int kBenchRecords = 65535;

// The words of a benchmark table. Numbered: "vorto<n>" and "Wort<n>".
// Realistic: random words of Debian's word lists (wesperanto, wngerman) as a
// learner's table holds them: the Esperanto ones with their supersigned
// letters, German nouns mostly with their article, 15% of the entries of
// two words, one pair in a hundred stored twice; the same every run (a
// fixed seed). Where the lists are missing, numbered words stand in.
enum class BenchWords { Numbered, Realistic };

// Writes a word table of `records` records (F1, F2 C(40), F12, F21 N(1,0))
// to `path`: levels 0-9 spread evenly over the table except that level
// `late_level` (when 0..9) is given only to the last `late_count` records
// of direction 1.
void WriteBenchTable(const std::string& path, int records = kBenchRecords, int late_level = -1,
                     int late_count = 0, BenchWords words = BenchWords::Numbered);

// The (F1, F2) words, as stored, of the first `records` records of a table
// that WriteBenchTable writes with `words`.
std::vector<std::pair<std::string, std::string>> BenchWordPairs(int records, BenchWords words);

// One line for a benchmark's output: which words its realistic tables hold,
// saying so when the word lists are missing and numbered words stand in.
std::string DescribeRealisticWords();

// The bytes of the benchmarks' table at its full size, kBenchRecords
// records, which is also the most a word table may hold. Built once per
// test program, since the record limit's tests need it again and again.
const std::string& FullWordTableBytes();
// Table bytes in the layout of WriteBenchTable cut to their first `records`
// records: the header count set, the end-of-file marker behind them.
std::string FirstRecordsOf(const std::string& table_bytes, int records);

#endif  // NELVAS_TESTS_SUPPORT_BENCH_TABLE_H_
