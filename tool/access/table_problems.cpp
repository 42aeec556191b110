/*
 * Runs the layout judgement on an open table and sorts its findings by kind, so that each command
 * can decide what stops it. The predicates only read the list of problems, and an empty list makes
 * each of them false.
 */
#include "tool/access/table_problems.h"

#include <cstdio>

#include "table/word_table.h"
#include "tool/tool_commands.h"

std::vector<TableProblem> FindLayoutProblems(ReadOnlyTable& table, LayoutJudgement& judged) {
  if (const int16_t status = JudgeTableLayout(table.File.Descriptor, judged)) {
    // Replaces whatever the judgement had gathered, so callers find the failed read as an ordinary
    // kUnreadable problem. table.Layout keeps its earlier value in this case.
    judged.Problems = {{ProblemKind::kUnreadable, "the file cannot be read: " + DescribeTableStatus(status), true}};
    return judged.Problems;
  }
  table.Layout = judged.Layout;
  return judged.Problems;
}

std::vector<TableProblem> FindLayoutProblems(ReadOnlyTable& table) {
  LayoutJudgement judged;
  return FindLayoutProblems(table, judged);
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
    // Problems of other kinds are left out, since they are not why the table is refused.
    if (problem.Kind == ProblemKind::kUnreadable) std::fprintf(stderr, "  %s\n", problem.Text.c_str());
  }
  return kExitFileError;
}

bool HasProblemBeyondWarnings(const std::vector<TableProblem>& problems) {
  for (const TableProblem& problem : problems) {
    // Stricter than HasProblemBeyondNotes by one kind: a list holding just a kWarning gives false
    // here and true there.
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

