// Fuzz target: the table tool's changing commands, one after another, on a
// damaged table. The input picks a table of the table corpus, damages some
// of its bytes, then runs up to eight commands of edit, delete, dedupe,
// pack, repair and import on it, each with arguments from the input.
//
// Input layout:
//   byte 0        which table of the corpus (modulo their number)
//   byte 1        how many bytes to damage (modulo 8)
//   3 bytes each  a damage: offset (16 bits, little-endian, modulo the
//                 table's size) and the byte put there
//   then per command: one byte that names it (modulo 6), and its own bytes:
//     edit    record, which fields (4 bits), then per field a length
//             (modulo 8) and that many bytes of the word, or one of a level
//     delete  how many numbers (1 to 3), then one byte per record number
//     dedupe  one byte: odd for --dry-run
//     pack, repair  nothing
//     import  a length (modulo 64) and that many bytes of the list
//
// Beyond what the sanitizers see, it checks after every command that the
// table is either as it was, byte for byte, or a table the trainer serves
// in which every record that the command did not name is as it was:
//   - edit changed only the named record's fields (and the header's date);
//   - delete removed exactly the named records, pack exactly the flagged
//     ones, the others in their order, byte for byte;
//   - dedupe kept records in their order, changed in their level fields at
//     most, and removed only copies of pairs that it kept;
//   - import kept every record and appended whole ones behind them, each
//     with its deletion flag and words without control bytes;
//   - repair changed only the count, which now agrees with the records;
// and that no new file of a rewrite is left beside the table.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "pairs/word_table_check.h"
#include "table/record_count.h"
#include "scratch_tables.h"
#include "table/word_table.h"
#include "tool/tool_commands.h"

// The sanitizers' reports go to the standard error that the fuzzer had,
// while the commands' own messages are silenced. Absent in a plain build.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

constexpr const char* kTableName = "tabelo.dbf";
constexpr const char* kListName = "listo.txt";
constexpr int kMostDamages = 8;
constexpr int kMostCommands = 8;
constexpr rlim_t kLargestScratchFile = 16 << 20;

int real_stderr = 2;

void Expect(bool condition, const char* what) {
  if (condition) return;
  dprintf(real_stderr, "fuzz_workbench: %s\n", what);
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

// The commands run in a scratch directory of their own, whose files are
// bounded in size; the working directory is given back afterwards, since
// the replay names its inputs relative to it.
const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    const std::string made = MakeScratchDirectory("workbench", kLargestScratchFile);
    Expect(!made.empty(), "no scratch directory");
    real_stderr = dup(2);
    if (__sanitizer_set_report_fd != nullptr) __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t{real_stderr}));
    return made;
  }();
  return directory;
}

struct InScratchDirectory {
  InScratchDirectory() { Expect(scratch.Entered, "cannot enter the scratch directory"); }
  InDirectory scratch{ScratchDirectory()};
};

// Runs a command with its output silenced; its exit code.
int RunSilenced(int (*command)(const std::vector<std::string>&), const std::vector<std::string>& arguments) {
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(1), saved_err = dup(2);
  const int nowhere = open("/dev/null", O_WRONLY);
  dup2(nowhere, 1);
  dup2(nowhere, 2);
  close(nowhere);
  const int exit_code = command(arguments);
  std::fflush(stdout);
  std::fflush(stderr);
  std::clearerr(stdout);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  return exit_code;
}

// The input, read front to back; zero bytes once it ends.
struct InputBytes {
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
  bool Ended() const { return At >= Size; }
  uint8_t Next() { return At < Size ? Data[At++] : 0; }
  std::string Text(size_t length) {
    std::string text;
    while (text.size() < length && !Ended()) text += static_cast<char>(Next());
    return text;
  }
};

// A table as the oracle reads it: its header and records as bytes.
struct TableBytes {
  bool Served = false;           // whether the trainer serves it
  size_t HeaderLength = 0;       // H
  size_t RecordLength = 0;       // L
  std::vector<std::string> Records;  // the counted records, flag first
  std::vector<std::pair<size_t, size_t>> LevelFields;  // position in the record, width
  std::vector<std::pair<size_t, size_t>> WordFields;   // F1 and F2: position in the record, width
};

// Reads `bytes` (the file `path`) as the trainer would: served or not, and
// its records when it is.
TableBytes ReadTable(const std::string& path, const std::string& bytes) {
  TableBytes table;
  WordTable handle{};
  OpenTable(handle, path);
  if (handle.TableFile < 0) return table;
  table.Served = WhyTableNotServed(handle, path).empty();
  table.HeaderLength = handle.DataStart - 1u;
  table.RecordLength = handle.RecordLength;
  for (const char* name : {"F12", "F21"}) {
    const int field = FindField(handle, name);
    if (field >= 0) table.LevelFields.push_back({1u + handle.Fields[field].Offset, handle.Fields[field].Length});
  }
  for (const char* name : {"F1", "F2"}) {
    const int field = FindField(handle, name);
    if (field >= 0) table.WordFields.push_back({1u + handle.Fields[field].Offset, handle.Fields[field].Length});
  }
  const int32_t count = handle.RecordCount;
  CloseTable(handle);
  if (!table.Served) return table;
  for (int32_t k = 0; k < count; ++k) {
    const size_t at = table.HeaderLength + size_t(k) * table.RecordLength;
    Expect(at + table.RecordLength <= bytes.size(), "a served table counts records that the file does not hold");
    table.Records.push_back(bytes.substr(at, table.RecordLength));
  }
  return table;
}

// Whether two records are the same but in their level fields.
bool SameButLevels(const TableBytes& table, std::string a, std::string b) {
  for (const auto& [at, width] : table.LevelFields) {
    a.replace(at, width, width, ' ');
    b.replace(at, width, width, ' ');
  }
  return a == b;
}

std::string WordsOf(const TableBytes& table, const std::string& record) {
  std::string words;
  for (const auto& [at, width] : table.WordFields) words += record.substr(at, width) + '\n';
  return words;
}

// What a command did, for the oracle.
enum class Command { kEdit, kDelete, kDedupe, kPack, kRepair, kImport };

struct CommandRun {
  Command Kind;
  std::vector<std::string> Arguments;  // after FILE
  std::set<int> Named;                 // record numbers from 1 that it names (edit, delete)
};

CommandRun ReadCommand(InputBytes& input) {
  CommandRun run{static_cast<Command>(input.Next() % 6), {}, {}};
  switch (run.Kind) {
    case Command::kEdit: {
      const int k = input.Next();
      run.Arguments = {std::to_string(k)};
      run.Named.insert(k);
      const uint8_t fields = input.Next();
      const char* options[] = {"--eo", "--de", "--level-de", "--level-ed"};
      for (int i = 0; i < 4; ++i) {
        if ((fields >> i & 1) == 0) continue;
        run.Arguments.push_back(options[i]);
        run.Arguments.push_back(i < 2 ? input.Text(input.Next() % 8) : std::to_string(input.Next() % 11));
      }
      break;
    }
    case Command::kDelete: {
      const int numbers = 1 + input.Next() % 3;
      for (int i = 0; i < numbers; ++i) {
        const int k = input.Next();
        run.Arguments.push_back(std::to_string(k));
        run.Named.insert(k);
      }
      break;
    }
    case Command::kDedupe:
      if (input.Next() & 1) run.Arguments.push_back("--dry-run");
      break;
    case Command::kImport:
      PutScratchFile(kListName, input.Text(input.Next() % 64));
      run.Arguments = {kListName};
      break;
    default:
      break;
  }
  return run;
}

int (*CommandFunction(Command kind))(const std::vector<std::string>&) {
  switch (kind) {
    case Command::kEdit: return RunEdit;
    case Command::kDelete: return RunDelete;
    case Command::kDedupe: return RunDedupe;
    case Command::kPack: return RunPack;
    case Command::kRepair: return RunRepair;
    default: return RunImport;
  }
}

void CheckEdit(const TableBytes& before, const TableBytes& after, const CommandRun& run) {
  Expect(after.Records.size() == before.Records.size(), "edit changed the number of records");
  for (size_t k = 0; k < after.Records.size(); ++k) {
    if (run.Named.count(int(k) + 1) != 0) {
      Expect(after.Records[k][0] == before.Records[k][0], "edit changed a deletion flag");
    } else {
      Expect(after.Records[k] == before.Records[k], "edit changed a record it was not given");
    }
  }
}

// The records of `before` that `keep` keeps, in their order.
std::vector<std::string> Kept(const TableBytes& before, const std::vector<bool>& keep) {
  std::vector<std::string> kept;
  for (size_t k = 0; k < before.Records.size(); ++k) {
    if (keep[k]) kept.push_back(before.Records[k]);
  }
  return kept;
}

void CheckDelete(const TableBytes& before, const TableBytes& after, const CommandRun& run) {
  std::vector<bool> keep(before.Records.size(), true);
  for (const int k : run.Named) {
    Expect(k >= 1 && size_t(k) <= keep.size(), "delete removed records for a number that names none");
    keep[size_t(k - 1)] = false;
  }
  Expect(after.Records == Kept(before, keep), "delete did not keep exactly the records it was not given");
}

void CheckPack(const TableBytes& before, const TableBytes& after) {
  std::vector<bool> keep(before.Records.size(), true);
  for (size_t k = 0; k < keep.size(); ++k) keep[k] = before.Records[k][0] != '*';
  Expect(after.Records == Kept(before, keep), "pack did not keep exactly the records not flagged deleted");
}

void CheckDedupe(const TableBytes& before, const TableBytes& after) {
  std::set<std::string> kept_words;
  size_t i = 0;
  std::vector<std::string> removed;
  for (const std::string& record : after.Records) {
    Expect(kept_words.insert(WordsOf(after, record)).second, "dedupe kept a pair twice");
    while (i < before.Records.size() && !SameButLevels(before, before.Records[i], record)) {
      removed.push_back(before.Records[i++]);
    }
    Expect(i < before.Records.size(), "dedupe kept a record that was not there, or changed it beyond its levels");
    ++i;
  }
  while (i < before.Records.size()) removed.push_back(before.Records[i++]);
  for (const std::string& record : removed) {
    Expect(kept_words.count(WordsOf(before, record)) != 0, "dedupe removed a pair that it did not keep a copy of");
  }
}

void CheckImport(const TableBytes& before, const TableBytes& after) {
  Expect(after.Records.size() >= before.Records.size(), "import lost records");
  for (size_t k = 0; k < before.Records.size(); ++k) {
    Expect(after.Records[k] == before.Records[k], "import changed a record that was there");
  }
  for (size_t k = before.Records.size(); k < after.Records.size(); ++k) {
    const char flag = after.Records[k][0];
    Expect(flag == ' ' || flag == '*', "import appended a record without a deletion flag");
    for (const auto& [at, width] : after.WordFields) {
      for (size_t i = at; i < at + width; ++i) {
        const auto byte = static_cast<uint8_t>(after.Records[k][i]);
        Expect(byte >= 0x20 && byte != 0x7F, "import stored a word with a control byte");
      }
    }
  }
}

// Repair changes the four bytes of the count and nothing else, and the
// count then agrees with the records.
// Whether byte `at` of a table is a record's deletion flag that repair may
// blank: it held neither blank nor "*" before.
bool IsStrangeFlagBlanked(const std::string& before, const std::string& after, size_t at) {
  const size_t header_length = uint8_t(before[8]) | size_t(uint8_t(before[9])) << 8;
  const size_t record_length = uint8_t(before[10]) | size_t(uint8_t(before[11])) << 8;
  if (record_length == 0 || at < header_length || (at - header_length) % record_length != 0) return false;
  return before[at] != ' ' && before[at] != '*' && after[at] == ' ';
}

// repair sets the record count, and blanks deletion flags that are neither
// blank nor "*"; it changes nothing else.
void CheckRepair(const std::string& before, const std::string& after) {
  bool only_count_and_flags = before.size() == after.size() && before.size() >= 12 &&
                              before.compare(0, 4, after, 0, 4) == 0;
  for (size_t at = 8; only_count_and_flags && at < before.size(); ++at) {
    only_count_and_flags = before[at] == after[at] || IsStrangeFlagBlanked(before, after, at);
  }
  Expect(only_count_and_flags, "repair changed more than the record count and strange deletion flags");
  WordTable handle{};
  OpenTable(handle, kTableName);
  Expect(handle.TableFile >= 0, "repair left a table that does not open");
  int32_t present = -1;
  Expect(CountRecordsPresent(handle, present) == 0 && present == handle.RecordCount,
         "repair left a count that disagrees with the records");
  CloseTable(handle);
}

void CheckNoNewFileLeft() {
  DIR* dir = opendir(".");
  Expect(dir != nullptr, "cannot read the scratch directory");
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    Expect(name.rfind(std::string(".") + kTableName + ".new-", 0) != 0, "a rewrite left its new file");
  }
  closedir(dir);
}

void CheckCommand(const CommandRun& run, int exit_code, const std::string& before_bytes) {
  const std::string after_bytes = ReadWhole(kTableName);
  CheckNoNewFileLeft();
  if (after_bytes == before_bytes) return;  // refused, or nothing to change
  Expect(run.Kind != Command::kDedupe || run.Arguments.empty(), "dedupe --dry-run changed the table");
  Expect(exit_code == kExitSuccess || exit_code == kExitIncomplete || exit_code == kExitNotDurable ||
             (run.Kind == Command::kImport && exit_code == kExitFileError),
         "a command that failed changed the table");
  if (run.Kind == Command::kRepair) return CheckRepair(before_bytes, after_bytes);
  PutScratchFile(".before.dbf", before_bytes);
  const TableBytes before = ReadTable(".before.dbf", before_bytes);
  unlink(".before.dbf");
  const TableBytes after = ReadTable(kTableName, after_bytes);
  Expect(before.Served, "a command changed a table that the trainer refuses");
  Expect(after.Served, "a command left a table that the trainer refuses");
  Expect(after_bytes.compare(8, after.HeaderLength - 8, before_bytes, 8, after.HeaderLength - 8) == 0 &&
             after_bytes[0] == before_bytes[0],
         "the header changed beyond its date and count");
  switch (run.Kind) {
    case Command::kEdit: return CheckEdit(before, after, run);
    case Command::kDelete: return CheckDelete(before, after, run);
    case Command::kPack: return CheckPack(before, after);
    case Command::kDedupe: return CheckDedupe(before, after);
    default: return CheckImport(before, after);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const InScratchDirectory in_scratch;
  InputBytes input{data, size};
  std::string table = CorpusTables()[input.Next() % CorpusTables().size()];
  const int damages = input.Next() % kMostDamages;
  for (int i = 0; i < damages && !table.empty(); ++i) {
    const size_t offset = size_t{input.Next()} | size_t{input.Next()} << 8;
    table[offset % table.size()] = static_cast<char>(input.Next());
  }
  PutScratchFile(kTableName, table);
  for (int i = 0; i < kMostCommands && !input.Ended(); ++i) {
    const std::string before = ReadWhole(kTableName);
    CommandRun run = ReadCommand(input);
    std::vector<std::string> arguments = {kTableName};
    arguments.insert(arguments.end(), run.Arguments.begin(), run.Arguments.end());
    const int exit_code = RunSilenced(CommandFunction(run.Kind), arguments);
    CheckCommand(run, exit_code, before);
  }
  return 0;
}
