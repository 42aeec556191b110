// Fuzz target: arbitrary bytes opened as a table, on a scratch file, and
// used as the trainer uses a table: a walk that reads every field of every
// record with GetText and GetValue and writes it back changed with
// PutValue, a jump to the last record and to one in between, two appended
// records with their fields written, and the close.
//
// Beyond what the sanitizers see, it checks that nothing is lost:
//   - a refused file is left byte for byte as it was;
//   - otherwise every byte that differs afterwards lies in the header's
//     date and record count (bytes 1 to 7), in the field data of a record
//     that was written, or behind the records the header counted; the
//     file never gets shorter;
//   - what a write leaves in the record buffer is what the file holds when
//     the record is read again;
//   - the header's record count, read again, counts the records appended,
//     and no append that failed.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "table/word_table.h"

namespace {

// A header may count two thousand million records; the walk visits the first ones.
constexpr int kMostVisited = 16;
constexpr int kAppended = 2;
// Writes far behind the end (a huge record count or length) fail instead of
// filling the disk with a sparse file.
constexpr rlim_t kLargestScratchFile = 16 << 20;

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_table: %s\n", what);
  std::abort();
}

std::string ScratchPath() {
  static const std::string path = [] {
    // Below NELVAS_FUZZ_SCRATCH when set: run_fuzzers.sh gives a directory
    // in memory, where a file rewritten at every execution costs less than
    // on a disk, and removes it afterwards, as the replay does its own.
    const char* base = std::getenv("NELVAS_FUZZ_SCRATCH");
    std::string pattern = std::string(base ? base : "/tmp") + "/nelvas-fuzz-table-XXXXXX";
    Expect(mkdtemp(pattern.data()) != nullptr, "no scratch directory");
    // The scratch file's limit; a write beyond it fails with EFBIG.
    rlimit limit{kLargestScratchFile, kLargestScratchFile};
    setrlimit(RLIMIT_FSIZE, &limit);
    return pattern + "/table.dbf";
  }();
  return path;
}


void WriteWhole(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Expect(out.good(), "cannot write the scratch file");
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t LittleEndianAt(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The value written back into a field: a changed form of what it held.
FieldValue ChangedValue(const FieldValue& read) {
  FieldValue changed = read;
  changed.Text = read.Text.empty() ? "x" : read.Text.substr(1) + read.Text[0];
  changed.Number = std::isfinite(read.Number) ? read.Number * -1.5 + 1 : 7;
  changed.Truth = !read.Truth;
  return changed;
}

// Reads every field of the current record, writes each back changed, and
// checks that the file took what the buffer shows. Notes the record as written.
void ReadAndWriteRecord(WordTable& table, std::set<int32_t>& written) {
  const int32_t k = table.CurrentRecord;
  for (int i = 0; i < table.FieldCount; ++i) {
    const std::string name = table.Fields[i].Name;
    const std::string raw = GetText(table, name);
    // Of two fields of one name the first is read.
    const int found = FindField(table, name);
    Expect(found >= 0 && raw.size() <= table.Fields[found].Length, "GetText gave more than the field holds");
    FieldValue value{"", 0, false};
    GetValue(table, name, value);
    PutValue(table, name, ChangedValue(value));
    if (TableStatus != 0) continue;
    written.insert(k);
    const std::string in_buffer = GetText(table, name);
    GoToRecord(table, k);
    if (TableStatus == 0) Expect(GetText(table, name) == in_buffer, "the file does not hold what was written");
  }
}

struct Layout {
  int64_t HeaderLength;  // H, header bytes 8 and 9
  int64_t RecordLength;  // L, header bytes 10 and 11
  int64_t RecordCount;   // N, header bytes 4 to 7
};

// True when the byte at `at` may differ after the run.
bool MayChange(const Layout& layout, const std::set<int32_t>& written, int64_t at) {
  if (at >= 1 && at < 8) return true;
  const int64_t records_end = layout.HeaderLength + layout.RecordCount * layout.RecordLength;
  if (at >= records_end) return true;
  if (at < layout.HeaderLength || layout.RecordLength == 0) return false;
  const int64_t k = (at - layout.HeaderLength) / layout.RecordLength + 1;
  const bool deletion_flag = (at - layout.HeaderLength) % layout.RecordLength == 0;
  return !deletion_flag && written.count(static_cast<int32_t>(k)) != 0;
}

void CheckNothingLost(const std::string& before, const std::string& after, const std::set<int32_t>& written) {
  Expect(after.size() >= before.size(), "the file got shorter");
  const Layout layout{LittleEndianAt(before, 8, 2), LittleEndianAt(before, 10, 2),
                      static_cast<int32_t>(LittleEndianAt(before, 4, 4))};
  for (size_t at = 0; at < before.size(); ++at) {
    if (before[at] != after[at]) Expect(MayChange(layout, written, static_cast<int64_t>(at)), "a byte changed that no write was for");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Set here, after libFuzzer has put its own handler for it in place.
  static const bool kXfszIgnored = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  Expect(kXfszIgnored, "SIGXFSZ cannot be ignored");
  const std::string path = ScratchPath();
  WriteWhole(path, data, size);
  const std::string before(reinterpret_cast<const char*>(data), size);
  TableStatus = 0;
  EndOfTable = false;
  WriteFailure = 0;
  WordTable table{};
  OpenTable(table, path);
  if (table.TableFile < 0) {
    Expect(ReadWhole(path) == before, "a refused file was changed");
    return 0;
  }
  std::set<int32_t> written;
  const int32_t opened_count = table.RecordCount;
  EndOfTable = false;
  GoToRecord(table, 1);
  for (int visited = 0; !EndOfTable && visited < kMostVisited; ++visited) {
    ReadAndWriteRecord(table, written);
    NextRecord(table);
  }
  if (opened_count > 0) {
    GoToRecord(table, opened_count);
    ReadAndWriteRecord(table, written);
    GoToRecord(table, 1 + static_cast<int32_t>(size % static_cast<size_t>(opened_count)));
    ReadAndWriteRecord(table, written);
  }
  for (int i = 0; i < kAppended; ++i) {
    AppendRecord(table);
    ReadAndWriteRecord(table, written);
  }
  CloseTable(table);
  const bool closed_cleanly = TableStatus == 0;
  CheckNothingLost(before, ReadWhole(path), written);
  WordTable again{};
  OpenTable(again, path);
  if (again.TableFile >= 0) {
    // Appends that failed are not counted, so the header counts exactly
    // the records that reached the file.
    if (closed_cleanly) Expect(again.RecordCount == table.RecordCount, "the header does not count the records appended");
    CloseTable(again);
  }
  return 0;
}
