#include "tool/tables/table_access.h"

#include <cstdio>

#include "pairs/word_pairs.h"
#include "pairs/word_table_check.h"
#include "table/read_only_table.h"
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

int ReadTableForLooking(const std::string& name, const char* subcommand, TableImage& image) {
  if (const int refused = RefuseOutputOnto(TableFileName(name), "the table")) return refused;
  ReadOnlyTable table;
  if (!OpenReadOnlyTable(table, name)) {
    ReportError("cannot read " + table.Path + ": " + DescribeTableStatus(table.Error));
    return kExitFileError;
  }
  const std::vector<TableProblem> problems = FindLayoutProblems(table);
  if (HasProblemOf(problems, ProblemKind::kUnreadable)) {
    CloseReadOnlyTable(table);
    return RefuseUnreadableTable(table.Path, subcommand, problems);
  }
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
  if (in_file < table.Layout.RecordCount) {
    std::fprintf(stderr, "nelvas-table: %s holds only %d of the %d records its header counts; these were read\n",
                 PrintableUtf8(image.Path).c_str(), static_cast<int>(in_file), static_cast<int>(table.Layout.RecordCount));
  }
  return 0;
}

int OpenTableForChange(const std::string& name, const char* verb, WordTable& table, TableImage& image) {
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
  if (failure.empty() && !ReadTableImage(static_cast<uint16_t>(table.DataStart - 1), table.RecordCount, image, failure)) {
    failure += " (nelvas-table check tells more)";
  }
  if (failure.empty()) return 0;
  ReportError(std::string("cannot ") + verb + " " + image.Path + ": " + failure);
  CloseTable(table);
  return kExitFileError;
}
