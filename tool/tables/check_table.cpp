#include "tool/tables/check_table.h"
#include "tool/access/table_problems.h"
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
#include "tool/access/table_access.h"
#include "tool/access/word_table_defaults.h"
#include "tool/tool_commands.h"

namespace {

void Add(std::vector<TableProblem>& problems, ProblemKind kind, std::string text) {
  problems.push_back({kind, std::move(text)});
}

}  // namespace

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

std::vector<TableProblem> FindTableProblems(ReadOnlyTable& table, const LayoutJudgement& judged, int most_reported,
                                            std::string& code_page) {
  code_page.clear();
  std::vector<TableProblem> problems = judged.Problems;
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
    "no number or outside 0 to 9, and words that hold control bytes. It names the\n"
    "code page of the words and how it was judged (byte 29, a .cpg file beside\n"
    "the table, or the words); one that is not known is a problem. A missing\n"
    "end-of-file marker, which many writers leave out, is only noted.\n"
    "Exit code 0 when nothing is wrong (notes aside), 1 for a word table with\n"
    "problems, 2 for a wrong command line, 3 when FILE cannot be read or is no\n"
    "word table at all (what export and stats refuse).\n";

// Level fields reported one by one; a table damaged throughout gets a count.
constexpr int kMostLevelReports = 20;


// When the header's count disagrees with the records the file holds and
// repair mends it, the command that does; empty otherwise.
std::string RepairHint(const ReadOnlyTable& table, const LayoutJudgement& judged) {
  for (const TableProblem& problem : judged.Problems) {
    if (problem.Count != CountFlaw::kMendable) continue;
    return "  \"nelvas-table repair " + PrintableUtf8(table.Path) + "\" sets the header's count to the " +
           CountOf(judged.RecordsPresent, "whole record") + " the file holds.";
  }
  return "";
}

// The new files of rewrites left beside the table: each is table-sized, and
// one that no writer holds is the remains of a rewrite that was killed.
void CheckLeftoverFiles(const std::string& path, std::vector<TableProblem>& problems) {
  for (const LeftoverFile& left : LeftoverFiles(path)) {
    const std::string shown = PrintableUtf8(left.Path);
    Add(problems, ProblemKind::kWarning,
        left.WriterEnded ? shown + " is left by a rewrite that was interrupted (nothing writes it any more); the "
                                   "next delete, pack, dedupe or merge of the table removes it"
                         : shown + " is the new table of a rewrite that still runs");
  }
}

}  // namespace

int RunCheck(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(arguments, {"check", kCheckHelp, {}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  ReadOnlyTable table;
  LayoutJudgement judged;
  CodePageJudgement unjudged;  // check judges the code page as one of its findings
  const std::string& name = parsed.Operands[0];
  if (const int refused = OpenTableForLooking(name, "check", LookRefuses::kNothing, table, judged, unjudged)) {
    return refused;
  }
  std::string code_page;
  std::vector<TableProblem> problems = FindTableProblems(table, judged, kMostLevelReports, code_page);
  CheckLeftoverFiles(table.Path, problems);
  const std::string repair_hint = RepairHint(table, judged);
  // The trainer refuses what keeps a table from being served in the one judgement.
  const bool trainer_refuses = FirstProblemKeepingFromService(judged) != nullptr;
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
