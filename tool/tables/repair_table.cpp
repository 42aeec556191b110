// nelvas-table repair: sets a table's record count to the records its file
// holds, and a deletion flag that is neither blank nor "*" to blank.
//
// A count that disagrees with the file is the one flaw of a table that the
// trainer refuses and that can be mended without judging any record: a
// count too large (a file cut short, a count written wrong) would show
// records that are not there, a count too small (a writer that ended
// before it counted its last records) would let the next pair overwrite
// them. A flag that is neither (0x1A, left by an import of an older version
// killed before it wrote the flag) is drilled as kept by the trainer, while
// dbfread ends the table there and python3-dbf refuses it: blank is what
// the trainer reads, so setting it loses nothing. Repair changes the four
// count bytes and those flags and nothing else; it prints the header and
// the flags as they were first, so the old bytes are never lost.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "table/header_fields.h"
#include "table/read_only_table.h"
#include "table/record_blocks.h"
#include "table/record_count.h"
#include "table/table_io.h"
#include "table/table_layout.h"
#include "table/table_lock.h"
#include "table/word_table.h"
#include "pairs/word_pairs.h"
#include "pairs/table_judgement.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/tables/mark_code_page.h"
#include "tool/access/table_access.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

namespace {

constexpr const char* kRepairHelp =
    "Usage: nelvas-table repair FILE [--mark-cp437]\n"
    "Sets the record count in the header of the table FILE to the whole records\n"
    "the file holds before its end-of-file marker, when the two disagree: the\n"
    "trainer refuses such a table. The 32 header bytes as they were are printed\n"
    "first. A deletion flag neither blank nor \"*\" (which the trainer reads as\n"
    "blank, and other readers otherwise) is set to blank, its old byte printed\n"
    "first; nothing but the four bytes of the count and such flags is changed. A\n"
    "table in use by the trainer or by nelvas-table is not touched.\n"
    "\n"
    "  --mark-cp437  also set header byte 29 (the language driver) to 0x01, code\n"
    "                page 437, once every word is found to be code page 437: for\n"
    "                a table that names no code page (byte 0), which dbfread, dbf\n"
    "                and in2csv then fail to read; for one that names another code\n"
    "                page, only when its words are plain ASCII\n"
    "\n"
    "Exit code 0 when the count is right now (or was already) and the table is\n"
    "marked as asked, 2 for a wrong command line, 3 when FILE cannot be opened,\n"
    "read or written, is in use, its records cannot be counted, its words are no\n"
    "code page 437 (they are named; nothing is marked), or the trainer would\n"
    "refuse it whatever its count (no word table, a header beyond the limits or\n"
    "the file, more than 65,535 records): such a table is left as it is; also\n"
    "when the old header bytes could not be printed, and then nothing is changed;\n"
    "4 when the repair was made but could not be brought to the disk.\n";

std::string HexBytes(const uint8_t* bytes, size_t count) {
  std::string text;
  char byte[4];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += byte;
  }
  return text;
}

// Whether the layout places its records, so that they can be counted.
bool RecordsCanBeCounted(const FoundLayout& layout) {
  return layout.HeaderComplete && layout.HeaderLength >= kMinHeaderLength && DescriptorsComplete(layout) &&
         layout.RecordLength > 0 && layout.FileSize >= layout.HeaderLength;
}

// Why the trainer would still refuse the table once its count is
// `present`; empty when it would serve it.
// The one judgement of the layout says it: its first flaw that keeps the
// table from being served and that no count mends.
std::string WhyRepairWouldNotServe(int file, int32_t present) {
  LayoutJudgement judged;
  if (const int16_t status = JudgeTableLayout(file, judged)) return "it cannot be read: " + DescribeTableStatus(status);
  std::string why;
  for (const TableProblem& problem : judged.Problems) {
    if (problem.KeepsFromServing && problem.Count == CountFlaw::kNone) {
      why = problem.Text;
      break;
    }
  }
  if (why.empty() && present > kMaxWordRecords) {
    why = "the file holds more than the " + std::to_string(kMaxWordRecords) + " records the trainer can count";
  }
  return why;
}

// A counted record whose deletion flag is neither blank nor "*".
struct StrangeFlag {
  int32_t Record;  // its number, from 1
  uint8_t Flag;    // the flag as the file holds it
};

// The records 1 to `count` of the open `file` whose flag is neither blank
// nor "*", read a block at a time: 0 or the failed read's status.
int16_t FindStrangeFlags(int file, const FoundLayout& layout, int32_t count, std::vector<StrangeFlag>& found) {
  const size_t length = layout.RecordLength;
  const auto per_block = static_cast<int32_t>(std::max<size_t>(1, kRecordBlockBytes / length));
  std::vector<uint8_t> block;
  for (int32_t first = 1; first <= count; first += per_block) {
    const int32_t records = std::min(per_block, count - first + 1);
    block.resize(size_t(records) * length);
    const off_t at = off_t(layout.HeaderLength) + off_t(first - 1) * off_t(length);
    if (const int16_t status = ReadBytesAt(file, block.data(), block.size(), at); status != 0) return status;
    for (int32_t i = 0; i < records; ++i) {
      const uint8_t flag = block[size_t(i) * length];
      if (flag != kBlank && flag != kDeletedFlag) found.push_back({first + i, flag});
    }
  }
  return 0;
}

// Writes `present` as the record count of the open, locked file that
// `table` watches when it differs from the layout's, and a blank over each
// strange flag: 0 or the failed write's status (kTableRemoved or
// kTableShortened, with nothing written, when another program removed or
// shortened the file since the repair opened it).
int16_t WriteRepairs(TableWatch& table, const FoundLayout& layout, int32_t present,
                     const std::vector<StrangeFlag>& flags) {
  if (present != layout.RecordCount) {
    uint8_t header[kHeaderSize] = {};
    PutRecordCount(header, present);
    const int16_t status =
        WriteWatchedBytes(table.File, table, header + kRecordCountAt, kRecordCountSize, kRecordCountAt);
    if (status != 0) return status;
  }
  for (const StrangeFlag& strange : flags) {
    const off_t at = off_t(layout.HeaderLength) + off_t(strange.Record - 1) * off_t(layout.RecordLength);
    if (const int16_t status = WriteWatchedBytes(table.File, table, &kBlank, 1, at); status != 0) return status;
  }
  return 0;
}

// Prints what the repair finds and the bytes it will change; false when
// standard output failed, and then nothing may be changed.
bool ShowRepairs(const char* shown_path, const FoundLayout& layout, int32_t present,
                 const std::vector<StrangeFlag>& flags) {
  if (present != layout.RecordCount) {
    std::printf("%s: %s\n", shown_path, DescribeCountDisagreement(layout.RecordCount, present).c_str());
    std::printf("%s: the header bytes before the repair: %s\n", shown_path, HexBytes(layout.Header, kHeaderSize).c_str());
  }
  for (const StrangeFlag& strange : flags) {
    std::printf("%s: record %d has the deletion flag %s, neither blank nor \"*\"\n", shown_path, strange.Record,
                HexBytes(&strange.Flag, 1).insert(0, "0x").c_str());
  }
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

// Tells what the repair changed.
void ShowRepaired(const char* shown_path, const FoundLayout& layout, int32_t present,
                  const std::vector<StrangeFlag>& flags) {
  if (present != layout.RecordCount) {
    std::printf("%s: the header now counts %s\n", shown_path, CountOf(present, "record").c_str());
  }
  if (!flags.empty()) {
    std::printf("%s: the deletion flag of %s is now blank\n", shown_path,
                CountOf(static_cast<int32_t>(flags.size()), "record").c_str());
  }
}

// Repairs the open, locked table that `table` watches, and marks it as code
// page 437 when `mark` asks; the exit code.
int RepairOpenTable(TableWatch& table, const FoundLayout& layout, const std::string& path, bool mark) {
  const int file = table.File;
  if (!RecordsCanBeCounted(layout)) {
    ReportError("cannot repair " + path + ": its header and field descriptors do not place its records; \"nelvas-table check " +
                path + "\" tells more");
    return kExitFileError;
  }
  // Not counted beyond what a word table may hold: such a table is refused below.
  int32_t present = layout.RecordCount;
  if (const int16_t status = CountRecordsPresent(file, layout, present, kMaxWordRecords); status != 0) {
    ReportError("cannot count the records of " + path + ": " + DescribeTableStatus(status));
    return kExitFileError;
  }
  std::vector<StrangeFlag> flags;
  if (const int16_t status = FindStrangeFlags(file, layout, present, flags); status != 0) {
    ReportError("cannot read the records of " + path + ": " + DescribeTableStatus(status));
    return kExitFileError;
  }
  // The name as a message may show it, its control characters escaped.
  const std::string shown = PrintableUtf8(path);
  const char* shown_path = shown.c_str();
  if (present == layout.RecordCount && flags.empty()) {
    if (mark) return MarkCodePage437(table, layout, present, path);
    std::printf("%s: the header counts the %s the file holds; nothing to repair\n", shown_path,
                CountOf(present, "record").c_str());
    return kExitSuccess;
  }
  // A count set right would not make such a table one the trainer serves:
  // it is left as it is.
  if (const std::string why = WhyRepairWouldNotServe(file, present); !why.empty()) {
    ReportError("cannot repair " + path + ": " + why + "; a new count would not mend that");
    return kExitFileError;
  }
  // The old bytes are the repair's promise: unshown, nothing is changed.
  if (!ShowRepairs(shown_path, layout, present, flags)) {
    ReportOutputFailure("the header bytes before the repair could not be shown, so nothing was repaired");
    return kExitFileError;
  }
  if (const int16_t status = WriteRepairs(table, layout, present, flags); status != 0) {
    ReportError("cannot write the repair into " + path + ": " + DescribeTableStatus(status));
    return kExitFileError;
  }
  ShowRepaired(shown_path, layout, present, flags);
  const int16_t synced = FileOps.Sync(file) == 0 ? 0 : StatusOfErrno();
  if (const int not_durable = ReportIfNotDurable(path, synced)) return not_durable;
  return mark ? MarkCodePage437(table, layout, present, path) : kExitSuccess;
}

}  // namespace

int RunRepair(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(arguments, {"repair", kRepairHelp, {{"mark-cp437", false}}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  const std::string path = TableFileName(parsed.Operands[0]);
  OwnedFile file;
  LayoutJudgement judged;
  if (const int refused = OpenFileForChange(path, "repair", file, judged)) return refused;
  // Watched as a table handle watches its file: the repair writes into the
  // file it judged, or not at all when another program removed or
  // shortened it meanwhile. No handle holds it: the handle's limits refuse
  // some tables that repair mends (a negative count).
  TableWatch table = WatchTableFile(file.Descriptor, static_cast<off_t>(judged.Layout.FileSize));
  const int code = RepairOpenTable(table, judged.Layout, path, HasOption(parsed, "mark-cp437"));
  const int16_t closed = file.Reset();
  if (code == kExitSuccess && closed != 0) {
    ReportError("closing " + path + " failed: " + DescribeTableStatus(closed));
    return kExitFileError;
  }
  return code;
}
