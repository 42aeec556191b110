// nelvas-table repair: sets a table's record count to the records its file
// holds.
//
// A count that disagrees with the file is the one flaw of a table that the
// trainer refuses and that can be mended without judging any record: a
// count too large (a file cut short, a count written wrong) would show
// records that are not there, a count too small (a writer that ended
// before it counted its last records) would let the next pair overwrite
// them. Repair changes the four count bytes and nothing else; it prints the
// header as it was first, so the old bytes are never lost.
#include <cstdio>

#include "table/header_fields.h"
#include "table/read_only_table.h"
#include "table/record_count.h"
#include "table/table_io.h"
#include "table/table_layout.h"
#include "table/word_table.h"
#include "pairs/word_pairs.h"
#include "pairs/word_table_check.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/tables/mark_code_page.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

namespace {

constexpr const char* kRepairHelp =
    "Usage: nelvas-table repair FILE [--mark-cp437]\n"
    "Sets the record count in the header of the table FILE to the whole records\n"
    "the file holds before its end-of-file marker, when the two disagree: the\n"
    "trainer refuses such a table. The 32 header bytes as they were are printed\n"
    "first; nothing but the four bytes of the count is changed. A table in use by\n"
    "the trainer or by nelvas-table is not touched.\n"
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
    "when the old header bytes could not be printed, and then nothing is changed.\n";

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
std::string WhyRepairWouldNotServe(int file, const FoundLayout& layout, int32_t present) {
  if (const char* refusal = WhyLayoutRefused(layout)) return refusal;
  ReadOnlyTable view;
  view.Layout = layout;
  view.File = OwnedFile(file);  // borrowed for the look; the caller closes it
  WordTable handle;
  OpenReadingHandle(view, handle);
  view.File.Release();
  std::string why = WhyNotServedWhateverItsCount(handle);
  if (why.empty() && present > kMaxWordRecords) {
    why = "the file holds more than the " + std::to_string(kMaxWordRecords) + " records the trainer can count";
  }
  return why;
}

// Writes `present` as the record count of the open, locked `file` and
// brings it to the disk: 0 or the failed step's status.
int16_t WriteCount(int file, int32_t present) {
  const int16_t status = WriteRecordCount(file, present);
  if (status != 0) return status;
  return FileOps.Sync(file) == 0 ? 0 : StatusOfErrno();
}

// Repairs the open, locked table, and marks it as code page 437 when
// `mark` asks; the exit code.
int RepairOpenTable(int file, uint64_t size, const std::string& path, bool mark) {
  FoundLayout layout;
  if (const int16_t status = ReadFoundLayout(file, size, layout); status != 0) {
    ReportError("cannot read " + path + ": " + DescribeTableStatus(status));
    return kExitFileError;
  }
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
  // The name as a message may show it, its control characters escaped.
  const std::string shown = PrintableUtf8(path);
  const char* shown_path = shown.c_str();
  if (present == layout.RecordCount) {
    if (mark) return MarkCodePage437(file, layout, present, path);
    std::printf("%s: the header counts the %s the file holds; nothing to repair\n", shown_path,
                CountOf(present, "record").c_str());
    return kExitSuccess;
  }
  // A count set right would not make such a table one the trainer serves:
  // it is left as it is.
  if (const std::string why = WhyRepairWouldNotServe(file, layout, present); !why.empty()) {
    ReportError("cannot repair " + path + ": " + why + "; a new count would not mend that");
    return kExitFileError;
  }
  std::printf("%s: %s\n", shown_path, DescribeCountDisagreement(layout.RecordCount, present).c_str());
  std::printf("%s: the header bytes before the repair: %s\n", shown_path, HexBytes(layout.Header, kHeaderSize).c_str());
  // The old bytes are the repair's promise: unshown, nothing is changed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    ReportOutputFailure("the header bytes before the repair could not be shown, so nothing was repaired");
    return kExitFileError;
  }
  if (const int16_t status = WriteCount(file, present); status != 0) {
    ReportError("cannot write the count into " + path + ": " + DescribeTableStatus(status));
    return kExitFileError;
  }
  std::printf("%s: the header now counts %s\n", shown_path, CountOf(present, "record").c_str());
  return mark ? MarkCodePage437(file, layout, present, path) : kExitSuccess;
}

}  // namespace

int RunRepair(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(arguments, {"repair", kRepairHelp, {{"mark-cp437", false}}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  const std::string path = TableFileName(parsed.Operands[0]);
  if (const int refused = RefuseOutputOnto(path, "the table")) return refused;
  uint64_t size = 0;
  int16_t status = 0;
  OwnedFile file(OpenTableFile(path.c_str(), size, status));
  if (file.Descriptor < 0) {
    ReportError("cannot open " + path + ": " + DescribeTableStatus(status));
    return kExitFileError;
  }
  const int code = RepairOpenTable(file.Descriptor, size, path, HasOption(parsed, "mark-cp437"));
  const int16_t closed = file.Reset();
  if (code == kExitSuccess && closed != 0) {
    ReportError("closing " + path + " failed: " + DescribeTableStatus(closed));
    return kExitFileError;
  }
  return code;
}
