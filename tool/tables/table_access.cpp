#include "tool/tables/table_access.h"

#include <cstdio>
#include <cstring>

#include "pairs/word_pairs.h"
#include "pairs/word_table_check.h"
#include "table/read_only_table.h"
#include "table/record_blocks.h"
#include "text/text_conversion.h"
#include "tool/tables/check_table.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

std::string WhyNoWordTable(const WordTable& table) {
  if (std::string flaw = WordTableFlaw(table); !flaw.empty()) return "it is no word table: " + flaw;
  for (const char* name : {kLevelFieldDE, kLevelFieldED}) {
    if (FindField(table, name) < 0) return "it lacks one of the fields F1, F2, F12 and F21 of a word table";
  }
  return "";
}

namespace {

// Opens `name` for reading and refuses a table that cannot be read. Returns
// 0, or the exit code after the reason went to standard error.
int OpenForLooking(const std::string& name, const char* subcommand, ReadOnlyTable& table) {
  if (const int refused = RefuseOutputOnto(TableFileName(name), "the table")) return refused;
  if (!OpenReadOnlyTable(table, name)) {
    ReportError("cannot read " + table.Path + ": " + DescribeTableStatus(table.Error));
    return kExitFileError;
  }
  const std::vector<TableProblem> problems = FindLayoutProblems(table);
  if (HasProblemOf(problems, ProblemKind::kUnreadable)) {
    CloseReadOnlyTable(table);
    return RefuseUnreadableTable(table.Path, subcommand, problems);
  }
  return 0;
}

void WarnOfMissingRecords(const std::string& path, int32_t in_file, int32_t counted) {
  if (in_file < counted) {
    std::fprintf(stderr, "nelvas-table: %s holds only %d of the %d records its header counts; these were read\n",
                 PrintableUtf8(path).c_str(), static_cast<int>(in_file), static_cast<int>(counted));
  }
}

}  // namespace

int ReadTableForLooking(const std::string& name, const char* subcommand, TableImage& image) {
  ReadOnlyTable table;
  if (const int refused = OpenForLooking(name, subcommand, table)) return refused;
  image.Path = table.Path;
  OpenReadingHandle(table, image.Fields);  // the fields; the records are read in one go below
  const int32_t in_file = RecordsInFile(table.Layout);
  std::string failure;
  const bool read = ReadTableImage(table.Layout.HeaderLength, in_file, image, failure);
  CloseReadOnlyTable(table);
  image.Fields.TableFile = -1;  // the handle borrowed the descriptor, now closed
  if (!read) {
    ReportError("cannot read " + image.Path + ": " + failure);
    return kExitFileError;
  }
  WarnOfMissingRecords(image.Path, in_file, table.Layout.RecordCount);
  return 0;
}

int WalkTableForLooking(const std::string& name, const char* subcommand, std::string& path,
                        const std::function<void(const WordTable&, uint8_t)>& visit) {
  ReadOnlyTable table;
  if (const int refused = OpenForLooking(name, subcommand, table)) return refused;
  path = table.Path;
  WordTable handle;
  OpenReadingHandle(table, handle);
  const int32_t in_file = RecordsInFile(table.Layout);
  int32_t failed = 0;
  const bool read = ForEachRecordInBlocks(handle, in_file, failed, [&](int32_t, uint8_t flag) { visit(handle, flag); });
  const int16_t status = TableStatus;
  CloseReadOnlyTable(table);
  if (!read) {
    const bool short_file = status == kShortRead || status == kTableShortened || status == kTableRemoved;
    ReportError("cannot read " + path + ": " +
                (short_file ? std::string("the file ends before its last record")
                            : std::string("cannot read it: ") + strerror(status)));
    return kExitFileError;
  }
  WarnOfMissingRecords(path, in_file, table.Layout.RecordCount);
  return 0;
}

namespace {

// OpenTableForChange, with the whole image read or (`whole` false) only its head.
int OpenForChange(const std::string& name, const char* verb, WordTable& table, TableImage& image, bool whole) {
  image.Path = TableFileName(name);
  if (const int refused = RefuseOutputOnto(image.Path, "the table")) return refused;
  OpenTable(table, name);
  if (table.TableFile < 0 || TableStatus == kNotATable) {
    const std::string reason = TableStatus == kTableInUse
                                   ? "it is open in a trainer or another nelvas-table; try again once that has ended"
                                   : DescribeTableStatus(TableStatus);
    ReportError(std::string("cannot ") + verb + " " + image.Path + ": " + reason);
    if (table.TableFile >= 0) CloseTable(table);
    return kExitFileError;
  }
  image.Fields = table;
  std::string failure = WhyNoWordTable(table);
  const auto header_length = static_cast<uint16_t>(table.DataStart - 1);
  if (failure.empty() && !(whole ? ReadTableImage(header_length, table.RecordCount, image, failure)
                                 : ReadTableHead(header_length, table.RecordCount, image, failure))) {
    failure += " (nelvas-table check tells more)";
  }
  if (failure.empty()) return 0;
  ReportError(std::string("cannot ") + verb + " " + image.Path + ": " + failure);
  CloseTable(table);
  return kExitFileError;
}

}  // namespace

int OpenTableForChange(const std::string& name, const char* verb, WordTable& table, TableImage& image) {
  return OpenForChange(name, verb, table, image, true);
}

int OpenTableForOneChange(const std::string& name, const char* verb, WordTable& table, TableImage& image) {
  return OpenForChange(name, verb, table, image, false);
}
