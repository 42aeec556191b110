#include "tool/tables/check_table.h"
#include "tool/tables/check_records.h"

#include <algorithm>
#include <cstdio>

#include "files/leftover_files.h"
#include "pairs/word_table_check.h"
#include "table/record_count.h"
#include "table/table_code_page.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/standard_output.h"
#include "tool/tables/code_page_driver.h"
#include "tool/tables/word_table_defaults.h"
#include "tool/tool_commands.h"

namespace {

void Add(std::vector<TableProblem>& problems, ProblemKind kind, std::string text) {
  problems.push_back({kind, std::move(text)});
}

// Header length, field count and terminator; false when the descriptors
// cannot be trusted at all.
bool CheckHeader(const ReadOnlyTable& table, std::vector<TableProblem>& problems) {
  if (table.Layout.Version != kDbase3Version && table.Layout.Version != kDbase3MemoVersion) {
    Add(problems, ProblemKind::kDamaged,
        "the version byte is " + HexByte(table.Layout.Version) + ", not dBASE III's 0x03");
  }
  if (table.Layout.HeaderLength < kHeaderSize + 1) {
    Add(problems, ProblemKind::kUnreadable,
        "the header length " + std::to_string(table.Layout.HeaderLength) + " is below 33, the least a table has");
    return false;
  }
  if (table.Layout.FileSize < table.Layout.HeaderLength) {
    Add(problems, ProblemKind::kUnreadable,
        "the file is " + std::to_string(table.Layout.FileSize) + " bytes long and ends inside its " +
            std::to_string(table.Layout.HeaderLength) + "-byte header");
    return false;
  }
  if (table.Layout.DescriptorCount > kMaxFields) {
    Add(problems, ProblemKind::kUnreadable,
        "the header length gives " + std::to_string(table.Layout.DescriptorCount) + " fields, more than the " +
            std::to_string(kMaxFields) + " a table may have");
    return false;
  }
  if (table.Layout.TerminatorByte != kDescriptorTerminator) {
    const size_t at = kHeaderSize + table.Layout.DescriptorCount * kDescriptorSize;
    Add(problems, ProblemKind::kDamaged,
        "the descriptors of the " + std::to_string(table.Layout.DescriptorCount) + " fields are not ended by 0x0D (offset " +
            std::to_string(at) + " holds " + (table.Layout.TerminatorByte < 0 ? "nothing" : HexByte(table.Layout.TerminatorByte)) +
            "); the file may have another layout");
  }
  return true;
}

void CheckDescriptors(const ReadOnlyTable& table, std::vector<TableProblem>& problems) {
  uint32_t field_bytes = 0;
  for (size_t i = 0; i < table.Layout.Fields.size(); ++i) {
    const FieldLayout& field = table.Layout.Fields[i];
    if (!field.NameEnded) {
      // The trainer reads such a name by its first 10 characters.
      Add(problems, ProblemKind::kDamaged,
          "the name of field " + std::to_string(i + 1) + " (\"" + GlyphsOfBytes(field.Name) +
              "\") has no ending zero byte");
    }
    field_bytes += field.Length;
  }
  if (table.Layout.RecordLength == 0 || field_bytes > table.Layout.RecordLength - 1u) {
    Add(problems, ProblemKind::kUnreadable,
        "the fields take " + std::to_string(field_bytes) + " bytes, but the record length " +
            std::to_string(table.Layout.RecordLength) + " leaves room for " +
            std::to_string(table.Layout.RecordLength > 0 ? table.Layout.RecordLength - 1 : 0) + " after the deletion flag");
  }
}

void CheckRecordsAndMarker(ReadOnlyTable& table, std::vector<TableProblem>& problems) {
  const FoundLayout& layout = table.Layout;
  if (layout.RecordCount < 0) {
    Add(problems, ProblemKind::kUnreadable, "the record count " + std::to_string(layout.RecordCount) + " is negative");
    return;
  }
  if (layout.RecordCount > kMaxWordRecords) {
    Add(problems, ProblemKind::kDamaged,
        "the table holds " + std::to_string(layout.RecordCount) + " records, more than the " +
            std::to_string(kMaxWordRecords) + " that the trainer counts");
  }
  // Records beyond what a word table may hold are not counted one by one:
  // a damaged file of gigabytes would be read to its end.
  const int32_t most = std::max(layout.RecordCount, kMaxWordRecords);
  int32_t present = layout.RecordCount;
  if (CountRecordsPresent(table.File.Descriptor, layout, present, most) != 0) {
    Add(problems, ProblemKind::kUnreadable, "the records after the counted ones cannot be read");
    return;
  }
  if (present > most) {
    Add(problems, ProblemKind::kDamaged, DescribeCountBeyond(layout.RecordCount, most));
    return;
  }
  if (present < layout.RecordCount) {
    Add(problems, ProblemKind::kDamaged,
        "the header counts " + std::to_string(layout.RecordCount) + " records, but the file holds only " +
            std::to_string(present) + " whole records");
    return;
  }
  if (present > layout.RecordCount) {
    Add(problems, ProblemKind::kDamaged,
        DescribeCountDisagreement(layout.RecordCount, present) + " (a writer that ended before it counted them?)");
    return;
  }
  const uint64_t end = layout.HeaderLength + uint64_t(layout.RecordCount) * layout.RecordLength;
  uint8_t marker = 0;
  if (end == layout.FileSize) {
    // Many writers leave the marker out (R's write.dbf, pyshp); readers go by
    // the count, and the trainer and the tool serve such a table in full.
    Add(problems, ProblemKind::kNote,
        "the end-of-file marker 0x1A is missing after the last record (it is optional; an import writes it)");
  } else if (ReadBytesAt(table.File.Descriptor, &marker, 1, static_cast<off_t>(end)) != 0) {
    Add(problems, ProblemKind::kUnreadable, "the byte after the last record cannot be read");
  } else if (marker != kEndOfFileMarker) {
    Add(problems, ProblemKind::kDamaged,
        "the byte after the last record is " + HexByte(marker) +
            ", not the end-of-file marker 0x1A (are there more records than the header counts?)");
  }
}

struct WordField {
  const char* Name;     // the field's name
  char Type;            // the type it must have
  const char* Meaning;  // what it holds, for the message
};

constexpr WordField kWordFields[] = {{kEsperantoField, 'C', "the Esperanto word"},
                                     {kGermanField, 'C', "the German word"},
                                     {kLevelFieldDE, 'N', "the level German to Esperanto"},
                                     {kLevelFieldED, 'N', "the level Esperanto to German"}};

// The reasons for F1 and F2 are those the trainer gives when it refuses a
// table: one wording, in pairs/word_table_check.
void CheckWordFields(const ReadOnlyTable& table, std::vector<TableProblem>& problems) {
  for (const WordField& wanted : kWordFields) {
    const FieldLayout* field = FindFieldLayout(table.Layout, wanted.Name);
    const std::string flaw = FieldFlaw(wanted.Name, wanted.Type, wanted.Meaning, field != nullptr,
                                       field != nullptr ? field->FieldType : '\0');
    if (!flaw.empty()) {
      Add(problems, ProblemKind::kUnreadable, flaw);
    } else if (field->Length == 0) {
      Add(problems, ProblemKind::kUnreadable, std::string(wanted.Name) + " has the width 0");
    }
  }
}

}  // namespace

std::vector<TableProblem> FindLayoutProblems(ReadOnlyTable& table) {
  std::vector<TableProblem> problems;
  if (!table.Layout.HeaderComplete) {
    Add(problems, ProblemKind::kUnreadable,
        "the file is " + std::to_string(table.Layout.FileSize) + " bytes long, shorter than the 32-byte header of a table");
    return problems;
  }
  if (!CheckHeader(table, problems)) return problems;
  CheckDescriptors(table, problems);
  CheckRecordsAndMarker(table, problems);
  CheckWordFields(table, problems);
  return problems;
}

bool HasProblemOf(const std::vector<TableProblem>& problems, ProblemKind kind) {
  for (const TableProblem& problem : problems) {
    if (problem.Kind == kind) return true;
  }
  return false;
}

int RefuseUnreadableTable(const std::string& path, const char* verb, const std::vector<TableProblem>& problems) {
  ReportError(std::string("cannot ") + verb + " " + path + ", it is not a word table that can be read:");
  for (const TableProblem& problem : problems) {
    if (problem.Kind == ProblemKind::kUnreadable) std::fprintf(stderr, "  %s\n", problem.Text.c_str());
  }
  return kExitFileError;
}

bool HasProblemBeyondWarnings(const std::vector<TableProblem>& problems) {
  for (const TableProblem& problem : problems) {
    if (problem.Kind != ProblemKind::kWarning && problem.Kind != ProblemKind::kNote) return true;
  }
  return false;
}

bool HasProblemBeyondNotes(const std::vector<TableProblem>& problems) {
  for (const TableProblem& problem : problems) {
    if (problem.Kind != ProblemKind::kNote) return true;
  }
  return false;
}

namespace {

// Judges the code page of the table's words, as the trainer and every
// command judge it, into the table's handles, and says how; a page that is
// not known is a problem: nothing adds words to such a table. Empty when
// the words cannot be read (the problem says so).
std::string JudgeCodePageForCheck(ReadOnlyTable& table, std::vector<TableProblem>& problems) {
  CodePageJudgement judged;
  if (JudgeCodePageOfFile(table.File.Descriptor, table.Layout, table.Path, judged) != 0) {
    Add(problems, ProblemKind::kUnreadable, "the words of its records cannot be read");
    return "";
  }
  table.WordCodePage = judged.Page;
  if (!TakesNewWords(judged.Page)) {
    Add(problems, ProblemKind::kDamaged,
        "the code page of its words is " + DescribeCodePageJudgement(judged) +
            "; the trainer drills it, but neither it nor the tool adds a word to it");
  }
  return DescribeCodePageJudgement(judged);
}

}  // namespace

std::vector<TableProblem> FindTableProblems(ReadOnlyTable& table, int most_reported, std::string& code_page) {
  code_page.clear();
  std::vector<TableProblem> problems = FindLayoutProblems(table);
  if (HasProblemOf(problems, ProblemKind::kUnreadable)) return problems;
  code_page = JudgeCodePageForCheck(table, problems);
  if (!HasProblemOf(problems, ProblemKind::kUnreadable)) FindAllRecordProblems(table, most_reported, problems);
  return problems;
}

// nelvas-table check ----------------------------------------------------------

namespace {

constexpr const char* kCheckHelp =
    "Usage: nelvas-table check FILE\n"
    "Reads the whole table FILE without changing it and reports what is wrong:\n"
    "header and field descriptors beyond their limits, a record count that the\n"
    "file's size does not hold, a missing end-of-file marker, missing or mistyped\n"
    "fields F1, F2 (character) and F12, F21 (numeric), levels that are blank,\n"
    "no number or outside 0 to 9, and words that hold control bytes. A missing\n"
    "end-of-file marker, which many writers leave out, is only noted.\n"
    "Exit code 0 when nothing is wrong (notes aside), 1 for a word table with\n"
    "problems, 2 for a wrong command line, 3 when FILE cannot be read or is no\n"
    "word table at all (what export and stats refuse).\n";

// Level fields reported one by one; a table damaged throughout gets a count.
constexpr int kMostLevelReports = 20;


// When the header's count disagrees with the records the file holds, the
// command that mends it; empty otherwise.
std::string RepairHint(ReadOnlyTable& table) {
  const FoundLayout& layout = table.Layout;
  if (!layout.HeaderComplete || !DescriptorsComplete(layout) || layout.RecordLength == 0) return "";
  const int32_t most = std::max(layout.RecordCount, kMaxWordRecords);
  int32_t present = layout.RecordCount;
  if (CountRecordsPresent(table.File.Descriptor, layout, present, most) != 0 || present == layout.RecordCount ||
      present > kMaxWordRecords) {
    return "";  // a count the repair would not set: it refuses such a table
  }
  return "  \"nelvas-table repair " + PrintableUtf8(table.Path) + "\" sets the header's count to the " +
         CountOf(present, "whole record") + " the file holds.";
}

// The new files of rewrites left beside the table: each is table-sized, and
// one whose process has ended is the remains of a rewrite that was killed.
void CheckLeftoverFiles(const std::string& path, std::vector<TableProblem>& problems) {
  for (const LeftoverFile& left : LeftoverFiles(path)) {
    const std::string shown = PrintableUtf8(left.Path);
    Add(problems, ProblemKind::kWarning,
        left.ProcessEnded ? shown + " is left by a rewrite that was interrupted (its process has ended); the next "
                                    "delete, pack or dedupe of the table removes it"
                          : shown + " is the new table of a rewrite whose process still runs");
  }
}

// Why the trainer would refuse the table: the storage's limits of a
// handle, then the one judgement of a servable table; empty when it serves it.
std::string WhyTrainerRefuses(ReadOnlyTable& table) {
  if (const char* refusal = WhyLayoutRefused(table.Layout)) return refusal;
  WordTable handle;
  OpenReadingHandle(table, handle);
  return WhyTableNotServed(handle, "\"" + table.Path + "\"");
}

}  // namespace

int RunCheck(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(arguments, {"check", kCheckHelp, {}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  if (const int refused = RefuseOutputOnto(TableFileName(parsed.Operands[0]), "the table")) return refused;
  ReadOnlyTable table;
  if (!OpenReadOnlyTable(table, parsed.Operands[0])) {
    ReportError("cannot read " + table.Path + ": " + DescribeTableStatus(table.Error));
    return kExitFileError;
  }
  std::string code_page;
  std::vector<TableProblem> problems = FindTableProblems(table, kMostLevelReports, code_page);
  CheckLeftoverFiles(table.Path, problems);
  const std::string repair_hint = RepairHint(table);
  const bool trainer_refuses = !WhyTrainerRefuses(table).empty();
  CloseReadOnlyTable(table);
  if (!HasProblemBeyondNotes(problems)) {
    std::printf("%s: a word table of %s; nothing is wrong\n", PrintableUtf8(table.Path).c_str(),
                CountOf(static_cast<int>(table.Layout.RecordCount), "record").c_str());
    if (!code_page.empty()) std::printf("  code page: %s\n", code_page.c_str());
    for (const TableProblem& note : problems) std::printf("  note: %s\n", note.Text.c_str());
    return kExitSuccess;
  }
  std::printf("%s: %s\n", PrintableUtf8(table.Path).c_str(),
              trainer_refuses || HasProblemOf(problems, ProblemKind::kUnreadable)
                  ? "not a word table the trainer can use"
                  : "a word table with problems");
  if (!code_page.empty()) std::printf("  code page: %s\n", code_page.c_str());
  for (const TableProblem& problem : problems) {
    std::printf(problem.Kind == ProblemKind::kNote ? "  note: %s\n" : "  %s\n", problem.Text.c_str());
  }
  if (!repair_hint.empty()) std::printf("%s\n", repair_hint.c_str());
  // A file that is no word table at all cannot be used, as export and stats say.
  return HasProblemOf(problems, ProblemKind::kUnreadable) ? kExitFileError : kExitIncomplete;
}
