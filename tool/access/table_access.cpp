#include "tool/access/table_access.h"

#include <cstdio>
#include <cstring>

#include "files/leftover_files.h"
#include "pairs/table_judgement.h"
#include "pairs/word_pairs.h"
#include "pairs/word_table_check.h"
#include "table/read_only_table.h"
#include "table/record_blocks.h"
#include "table/table_code_page.h"
#include "text/text_conversion.h"
#include "tool/access/table_problems.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

namespace {

// The level fields that edit, dedupe and the printed pairs need; empty
// when the open `table` has both. What else keeps a table from being
// worked on, the one judgement of its layout has said.
std::string WhyLevelFieldsLack(const WordTable& table) {
  for (const char* name : {kLevelFieldDE, kLevelFieldED}) {
    if (FieldIndex(table, name) < 0) return "it lacks one of the fields F1, F2, F12 and F21 of a word table";
  }
  return "";
}

// Judges the code page of the open `table` and gives its handles that page.
// Returns 0, or the exit code after the failed read went to standard error.
int JudgeWordsForLooking(ReadOnlyTable& table, const char* subcommand, CodePageJudgement& judged) {
  if (const int16_t status = JudgeCodePageOfFile(table.File.Descriptor, table.Layout, table.Path, judged)) {
    CloseReadOnlyTable(table);
    ReportError("cannot " + std::string(subcommand) + " " + table.Path + ": its words cannot be read: " +
                DescribeTableStatus(status));
    return kExitFileError;
  }
  table.WordCodePage = judged.Page;
  return 0;
}

// OpenTableForLooking as the workbench's looks use it: refusing what the
// changing commands refuse.
int OpenForLooking(const std::string& name, const char* subcommand, ReadOnlyTable& table, CodePageJudgement& judged) {
  LayoutJudgement layout;
  return OpenTableForLooking(name, subcommand, LookRefuses::kUnserved, table, layout, judged);
}

}  // namespace

int OpenTableForLooking(const std::string& name, const char* subcommand, LookRefuses refuses, ReadOnlyTable& table,
                        LayoutJudgement& layout, CodePageJudgement& code_page) {
  if (const int refused = RefuseOutputOnto(TableFileName(name), "the table")) return refused;
  if (!OpenReadOnlyTable(table, name)) {
    ReportError("cannot read " + table.Path + ": " + DescribeTableStatus(table.Error));
    return kExitFileError;
  }
  const std::vector<TableProblem> problems = FindLayoutProblems(table, layout);
  if (refuses == LookRefuses::kNothing) return 0;
  if (HasProblemOf(problems, ProblemKind::kUnreadable)) {
    CloseReadOnlyTable(table);
    return RefuseUnreadableTable(table.Path, subcommand, problems);
  }
  // The records looked at are the records a change would keep: a table that
  // the changing commands refuse is refused here for the same reason, before
  // any record is read, so that a count the file cannot hold costs nothing.
  if (refuses == LookRefuses::kUnserved) {
    if (const std::string why = WhyNotServed(layout, "\"" + table.Path + "\""); !why.empty()) {
      CloseReadOnlyTable(table);
      ReportError("cannot " + std::string(subcommand) + " " + table.Path + ": " + why);
      return kExitFileError;
    }
  }
  return JudgeWordsForLooking(table, subcommand, code_page);
}

int ReadTableForLooking(const std::string& name, const char* subcommand, TableImage& image) {
  ReadOnlyTable table;
  if (const int refused = OpenForLooking(name, subcommand, table, image.CodePage)) return refused;
  image.Path = table.Path;
  OpenReadingHandle(table, image.Handle);  // the fields; the records are read in one go below
  // The count agrees with the records the file holds: OpenForLooking judged it.
  std::string failure;
  const bool read = ReadTableImage(table.Layout.HeaderLength, table.Layout.RecordCount, image, failure);
  CloseReadOnlyTable(table);
  image.Handle.TableFile = -1;  // the handle borrowed the descriptor, now closed
  if (!read) {
    ReportError("cannot read " + image.Path + ": " + failure);
    return kExitFileError;
  }
  return 0;
}

int JudgeTableForLooking(const std::string& name, const char* subcommand) {
  ReadOnlyTable table;
  CodePageJudgement judged;
  if (const int refused = OpenForLooking(name, subcommand, table, judged)) return refused;
  CloseReadOnlyTable(table);
  return 0;
}

int WalkTableForLooking(const std::string& name, const char* subcommand, std::string& path,
                        const std::function<void(const WordTable&, uint8_t)>& visit) {
  return WalkTableBlocksForLooking(name, subcommand, path, [&](WordTable& handle, const RecordBlock& block) {
    for (int32_t k = block.First; k < block.First + block.Count; ++k) {
      LoadBlockRecord(handle, block, k);
      visit(handle, BlockRecordFlag(block, k));
    }
  });
}

int WalkTableBlocksForLooking(const std::string& name, const char* subcommand, std::string& path,
                              const std::function<void(WordTable&, const RecordBlock&)>& visit) {
  ReadOnlyTable table;
  CodePageJudgement judged;
  if (const int refused = OpenForLooking(name, subcommand, table, judged)) return refused;
  path = table.Path;
  WordTable handle;
  OpenReadingHandle(table, handle);
  int32_t failed = 0;
  const int16_t status =
      ForEachRecordBlock(handle, table.Layout.RecordCount, failed, [&](const RecordBlock& block) { visit(handle, block); });
  CloseReadOnlyTable(table);
  if (status != 0) {
    ReportError("cannot read " + path + ": " + ReadFailure(status));
    return kExitFileError;
  }
  return 0;
}

namespace {

// The reason that the table could not be opened for a change with `status`.
std::string WhyNotOpenedForChange(int16_t status, const std::string& path) {
  if (status == kTableInUse) return DescribeTableStatus(status) + "; try again once that has ended";
  // The storage's limits refused it: the one judgement says why, as check does.
  if (status == kNotATable) {
    if (std::string why = WhyFileNotServed(path); !why.empty()) return why;
  }
  return DescribeTableStatus(status);
}

// OpenTableForChange, with the whole image read or (`whole` false) only its head.
int OpenForChange(const std::string& name, const char* verb, WordTable& table, TableImage& image, bool whole) {
  image.Path = TableFileName(name);
  WriteFailure = 0;  // a failure of an earlier change in this process is not this one's
  OwnedFile file;
  LayoutJudgement judged;
  if (const int refused = OpenFileForChange(image.Path, verb, file, judged)) return refused;
  if (const std::string why = WhyNotServed(judged, "\"" + image.Path + "\""); !why.empty()) {
    ReportError(std::string("cannot ") + verb + " " + image.Path + ": " + why);
    return kExitFileError;
  }
  const int16_t opened = OpenTableOnFile(table, file.Release(), judged.Layout);
  if (table.TableFile < 0) {
    const std::string reason = WhyNotOpenedForChange(opened, image.Path);
    ReportError(std::string("cannot ") + verb + " " + image.Path + ": " + reason);
    return kExitFileError;
  }
  // Whatever the change turns out to be (pack and dedupe may find none),
  // what killed rewrites of this table left goes now.
  RemoveLeftoverFiles(image.Path);
  std::string failure = WhyLevelFieldsLack(table);
  if (failure.empty()) {
    if (const int16_t status = JudgeTableCodePage(table, image.Path, image.CodePage)) {
      failure = "its words cannot be read: " + DescribeTableStatus(status);
    }
  }
  image.Handle = table;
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

int OpenFileForChange(const std::string& path, const char* verb, OwnedFile& file, LayoutJudgement& judged) {
  if (const int refused = RefuseOutputOnto(path, "the table")) return refused;
  uint64_t size = 0;
  int16_t status = 0;
  file = OwnedFile(OpenTableFile(path.c_str(), size, status));
  if (file.Descriptor < 0) {
    ReportError(std::string("cannot ") + verb + " " + path + ": " + WhyNotOpenedForChange(status, path));
    return kExitFileError;
  }
  if (const int16_t failed = JudgeTableLayout(file.Descriptor, judged)) {
    file.Reset();
    ReportError(std::string("cannot ") + verb + " " + path + ": it cannot be read: " + DescribeTableStatus(failed));
    return kExitFileError;
  }
  return 0;
}

int OpenTableForChange(const std::string& name, const char* verb, WordTable& table, TableImage& image) {
  return OpenForChange(name, verb, table, image, true);
}

int OpenTableForOneChange(const std::string& name, const char* verb, WordTable& table, TableImage& image) {
  return OpenForChange(name, verb, table, image, false);
}
