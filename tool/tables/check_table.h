// Judging a table file: what keeps the trainer, an export or an import from
// working on it.
#ifndef NELVAS_TOOL_TABLES_CHECK_TABLE_H_
#define NELVAS_TOOL_TABLES_CHECK_TABLE_H_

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

// Everything that check finds: the layout's problems as `judged` found them
// (FindLayoutProblems, or the reading commands' prologue); then, when the words
// can be found, the code page of the words as the trainer and every command
// judge it (into table.WordCodePage and, in words, `code_page`; a page not
// known is a problem), and the problems of the records
// (FindAllRecordProblems, at most `most_reported` of a kind named).
std::vector<TableProblem> FindTableProblems(ReadOnlyTable& table, const LayoutJudgement& judged, int most_reported,
                                            std::string& code_page);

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

// The walk over the records that check makes.
#include "tool/tables/check_records.h"

#endif  // NELVAS_TOOL_TABLES_CHECK_TABLE_H_
