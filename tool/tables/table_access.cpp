#include "tool/tables/table_access.h"

#include <cstdio>

#include "pairs/word_pairs.h"
#include "pairs/word_table_check.h"
#include "table/read_only_table.h"
#include "tool/tables/check_table.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

namespace {

// Why the open `table` cannot be worked on: the trainer's own judgement
// of a servable table, and the level fields that edit, dedupe and the
// printed pairs need; empty when it can.
std::string WhyNoWordTable(const WordTable& table, const std::string& path) {
  if (std::string why = WhyTableNotServed(table, "\"" + path + "\""); !why.empty()) return why;
  for (const char* name : {kLevelFieldDE, kLevelFieldED}) {
    if (FindField(table, name) < 0) return "it lacks one of the fields F1, F2, F12 and F21 of a word table";
  }
  return "";
}

}  // namespace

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
  // The records a change would keep are the records looked at: a table that
  // the changing commands refuse is refused here for the same reason, and
  // nothing is read for a count that the file cannot hold.
  std::string failure = WhyNoWordTable(image.Fields, image.Path);
  if (failure.empty()) {
    ReadTableImage(table.Layout.HeaderLength, image.Fields.RecordCount, image, failure);
  }
  CloseReadOnlyTable(table);
  image.Fields.TableFile = -1;  // the handle borrowed the descriptor, now closed
  if (!failure.empty()) {
    ReportError("cannot " + std::string(subcommand) + " " + image.Path + ": " + failure);
    return kExitFileError;
  }
  return 0;
}

int OpenTableForChange(const std::string& name, const char* verb, WordTable& table, TableImage& image) {
  image.Path = TableFileName(name);
  if (const int refused = RefuseOutputOnto(image.Path, "the table")) return refused;
  WriteFailure = 0;  // a failure of an earlier change in this process is not this one's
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
  std::string failure = WhyNoWordTable(table, image.Path);
  if (failure.empty() && !ReadTableImage(static_cast<uint16_t>(table.DataStart - 1), table.RecordCount, image, failure)) {
    failure += " (nelvas-table check tells more)";
  }
  if (failure.empty()) return 0;
  ReportError(std::string("cannot ") + verb + " " + image.Path + ": " + failure);
  CloseTable(table);
  return kExitFileError;
}
