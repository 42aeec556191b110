// Fuzz target: a whole session of the trainer on a hostile table. The input
// picks a table of the table corpus, damages some of its bytes, seeds the
// drills' random draws and then types its remaining bytes as keys, one per
// wait, through the real start-up, the menus, both drills, the listing, the
// look-up, moving, promoting and adding, up to the orderly end that comes
// when the keys run out.
//
// Input layout:
//   byte 0        which table of the corpus (modulo their number)
//   byte 1        how many bytes to damage (modulo 8)
//   3 bytes each  a damage: offset (16 bits, little-endian, modulo the
//                 table's size) and the byte put there
//   byte          the seed of the random draws
//   the rest      the keys
//
// Beyond what the sanitizers see, it checks:
//   - after every key, that the window and the cursor lie on the screen and
//     the cursor inside the window;
//   - at the end, that the file changed only in the header's date and
//     record count, in the level fields (F12, F21) of the records it held,
//     and by whole records appended after them, which the header counts,
//     followed by the end-of-file marker; that no appended record holds a
//     control byte; and that a refused table is left byte for byte.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/screen.h"
#include "shell/random.h"
#include "scratch_tables.h"
#include "table/word_table.h"
#include "trainer/startup.h"

namespace {

constexpr const char* kTableName = "tabelo.dbf";
constexpr int kMostDamages = 8;
constexpr size_t kMostKeys = 2048;
constexpr rlim_t kLargestScratchFile = 16 << 20;

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_session: %s\n", what);
  std::abort();
}

// The tables of the table corpus, read once, in the order of their names.
const std::vector<std::string>& CorpusTables() {
  static const std::vector<std::string> tables = TablesIn(NELVAS_SESSION_TABLES);
  Expect(!tables.empty(), "no tables in the table corpus");
  return tables;
}

// A scratch file's bytes put in place; a failure ends the run.
void PutScratchFile(const std::string& path, const std::string& bytes) {
  Expect(WriteWhole(path, bytes), "cannot write a scratch file");
}

// The session runs in a scratch directory of its own, where the progress
// file lands too; the working directory is given back afterwards, since
// the replay names its inputs relative to it.
const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    const std::string made = MakeScratchDirectory("session", kLargestScratchFile);
    Expect(!made.empty(), "no scratch directory");
    return made;
  }();
  return directory;
}

struct InScratchDirectory {
  InScratchDirectory() { Expect(scratch.Entered, "cannot enter the scratch directory"); }
  InDirectory scratch{ScratchDirectory()};
};

// Reads the input's table, damages and seed; false when the input is too short.
struct Session {
  std::string Table;  // the table file as the session finds it
  uint8_t Seed;       // the random draws' seed
  std::string Keys;   // typed one per wait
};

bool ReadSession(const uint8_t* data, size_t size, Session& session) {
  size_t at = 0;
  if (size < 3) return false;
  const std::vector<std::string>& tables = CorpusTables();
  session.Table = tables[data[at++] % tables.size()];
  const int damages = data[at++] % kMostDamages;
  for (int i = 0; i < damages; ++i) {
    if (at + 3 > size) return false;
    const size_t offset = size_t{data[at]} | size_t{data[at + 1]} << 8;
    if (!session.Table.empty()) session.Table[offset % session.Table.size()] = static_cast<char>(data[at + 2]);
    at += 3;
  }
  if (at >= size) return false;
  session.Seed = data[at++];
  session.Keys.assign(reinterpret_cast<const char*>(data + at), std::min(size - at, kMostKeys));
  return true;
}

uint32_t LittleEndianAt(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// What the oracle needs of the table as the storage reads it.
struct TableShape {
  int64_t HeaderLength;                          // H
  int64_t RecordLength;                          // L
  int64_t RecordCount;                           // N, as the header counts
  std::vector<std::pair<int, int>> LevelFields;  // offset after the deletion flag, width
};

// The shape of the table as the storage opens it, for the oracle; it stays
// empty for a table that the storage refuses itself. Every table runs: one
// whose count disagrees with the records its file holds, or that lacks the
// character fields F1 and F2, must be refused by the trainer and left as
// it was, which the oracle sees as a file that did not change.
void ShapeOf(const std::string& path, TableShape& shape) {
  TableStatus = 0;
  WordTable table{};
  OpenTable(table, path);
  if (table.TableFile < 0) return;
  shape = {table.DataStart - 1, table.RecordLength, table.RecordCount, {}};
  for (const char* name : {"F12", "F21"}) {
    const int field = FindField(table, name);
    if (field >= 0) shape.LevelFields.push_back({table.Fields[field].Offset, table.Fields[field].Length});
  }
  CloseTable(table);
}

// The keys of the input, one per wait; the end of input when they run out.
std::string keys;
size_t next_key = 0;
uint8_t seed = 0;
bool seeded = false;

void CheckScreen() {
  const Screen& s = TheScreen;
  Expect(s.WindowLeft >= 1 && s.WindowLeft <= s.WindowRight && s.WindowRight <= kScreenColumns,
         "the window's columns left the screen");
  Expect(s.WindowTop >= 1 && s.WindowTop <= s.WindowBottom && s.WindowBottom <= kScreenRows,
         "the window's rows left the screen");
  Expect(s.CursorX >= s.WindowLeft && s.CursorX <= s.WindowRight && s.CursorY >= s.WindowTop &&
             s.CursorY <= s.WindowBottom,
         "the cursor left the window");
}

bool FetchInputKeys(bool wait) {
  // The start-up seeds the draws from the clock before the first wait;
  // the input's seed replaces it, so that a run can be repeated.
  if (!seeded) {
    SeedRandom(seed);
    seeded = true;
  }
  CheckScreen();
  if (!wait || !TheScreen.Keys.empty()) return true;
  if (next_key >= keys.size()) return false;
  PushKey(static_cast<uint8_t>(keys[next_key++]));
  return true;
}

void CheckRecordIsTyped(const std::string& after, int64_t at, int64_t length) {
  Expect(after[at] == ' ', "an appended record is not marked as kept");
  for (int64_t i = 1; i < length; ++i) {
    const auto byte = static_cast<uint8_t>(after[at + i]);
    Expect(byte >= 0x20 && byte != 0x7F, "an appended record holds a control byte");
  }
}

bool IsLevelByte(const TableShape& shape, int64_t in_record) {
  for (const auto& [offset, width] : shape.LevelFields) {
    if (in_record >= 1 + offset && in_record < 1 + offset + width) return true;
  }
  return false;
}

void CheckOnlyLevelsAndAppendsChanged(const TableShape& shape, const std::string& before, const std::string& after) {
  const int64_t h = shape.HeaderLength;
  const int64_t l = shape.RecordLength;
  const int64_t n = shape.RecordCount;
  Expect(static_cast<int64_t>(after.size()) >= h && after[0] == before[0], "the file lost its header");
  Expect(after.compare(8, h - 8, before, 8, h - 8) == 0, "the header changed beyond its date and count");
  const int64_t counted = LittleEndianAt(after, 4, 4);
  Expect(counted >= n, "the header counts fewer records than before");
  const int64_t records_end = h + counted * l;
  const auto size = static_cast<int64_t>(after.size());
  Expect(size >= records_end, "the header counts records that the file does not hold");
  const int64_t held = std::min<int64_t>({h + n * l, static_cast<int64_t>(before.size()), size});
  for (int64_t at = h; at < held; ++at) {
    if (after[at] != before[at]) Expect(IsLevelByte(shape, (at - h) % l), "a byte of a record changed that is no level");
  }
  for (int64_t k = n; k < counted; ++k) CheckRecordIsTyped(after, h + k * l, l);
  if (counted == n) {
    // Nothing appended: the bytes after the records are as they were, or
    // gained the missing end-of-file marker.
    const bool same = after.compare(records_end, std::string::npos, before, records_end, std::string::npos) == 0;
    const bool marker_added = static_cast<int64_t>(before.size()) == records_end && size == records_end + 1 &&
                              static_cast<uint8_t>(after[records_end]) == 0x1A;
    Expect(same || marker_added, "the bytes after the records changed without an append");
    return;
  }
  Expect(size > records_end && static_cast<uint8_t>(after[records_end]) == 0x1A,
         "the appended records are not followed by the end-of-file marker");
  // What lay beyond the old end and was not written over stays as it was.
  for (int64_t at = records_end + 1; at < size; ++at) {
    Expect(at < static_cast<int64_t>(before.size()) && after[at] == before[at], "bytes after the marker changed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool kXfszIgnored = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  Expect(kXfszIgnored, "SIGXFSZ cannot be ignored");
  Session session;
  if (!ReadSession(data, size, session)) return 0;
  const InScratchDirectory in_scratch;
  unlink("nelvas.log");
  unlink("nelvas-history.tsv");  // one line per session would pile up
  unlink("nelvas-reviews.tsv");  // and one line per verdict
  PutScratchFile(kTableName, session.Table);
  TableShape shape{};
  ShapeOf(kTableName, shape);
  PutScratchFile(kTableName, session.Table);  // as it was before the look at its shape
  PrepareConsole();
  keys = session.Keys;
  next_key = 0;
  seed = session.Seed;
  seeded = false;
  FetchKeys = FetchInputKeys;
  std::string problem;
  const int exit_code = RunSession({kTableName}, problem);
  const std::string after = ReadWhole(kTableName);
  if (after == session.Table) return 0;
  Expect(exit_code == 0 || exit_code == 1, "the session gave an exit code of neither kind");
  Expect(shape.RecordLength > 0, "a refused table was changed");
  CheckOnlyLevelsAndAppendsChanged(shape, session.Table, after);
  return 0;
}
