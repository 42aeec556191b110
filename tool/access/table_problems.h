// The findings of the one judgement of a table's layout as the tool's
// commands weigh them: which keep a command from reading the table, which
// from adding to it, and the refusal that names them.
#ifndef NELVAS_TOOL_ACCESS_TABLE_PROBLEMS_H_
#define NELVAS_TOOL_ACCESS_TABLE_PROBLEMS_H_

#include <string>
#include <vector>

#include "pairs/table_judgement.h"
#include "table/read_only_table.h"

// ProblemKind and TableProblem are those of the one judgement of a table's
// layout, pairs/table_judgement.h.

// The problems of the one judgement of the table's layout (the header, the
// descriptors, the file's size, the records and the end marker, the four
// word fields), judged from one consistent look at the open file, whose
// layout then replaces table.Layout. A file that cannot be read gives one
// problem that says so.
std::vector<TableProblem> FindLayoutProblems(ReadOnlyTable& table);
// The same, with the judgement whole (the records present among it).
std::vector<TableProblem> FindLayoutProblems(ReadOnlyTable& table, LayoutJudgement& judged);

// Whether any problem is of `kind`.
bool HasProblemOf(const std::vector<TableProblem>& problems, ProblemKind kind);
// Whether any problem is more than a note: check then finds something wrong.
bool HasProblemBeyondNotes(const std::vector<TableProblem>& problems);
// Refuses to `verb` the table at `path` for its problems that make it
// unreadable: the reason and each of them go to standard error. Returns
// the exit code.
int RefuseUnreadableTable(const std::string& path, const char* verb, const std::vector<TableProblem>& problems);
// Whether any problem is more than a warning or a note: nothing is appended to such a table.
bool HasProblemBeyondWarnings(const std::vector<TableProblem>& problems);

#endif  // NELVAS_TOOL_ACCESS_TABLE_PROBLEMS_H_
