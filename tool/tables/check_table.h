// Judging a table file: what keeps the trainer, an export or an import from
// working on it.
#ifndef NELVAS_TOOL_TABLES_CHECK_TABLE_H_
#define NELVAS_TOOL_TABLES_CHECK_TABLE_H_

#include <string>
#include <vector>

#include "pairs/table_judgement.h"
#include "table/read_only_table.h"
#include "tool/access/table_problems.h"

// ProblemKind and TableProblem are those of the one judgement of a table's
// layout, pairs/table_judgement.h.

// Everything that check finds: the layout's problems as `judged` found them
// (FindLayoutProblems, or the reading commands' prologue); then, when the words
// can be found, the code page of the words as the trainer and every command
// judge it (into table.WordCodePage and, in words, `code_page`; a page not
// known is a problem), and the problems of the records
// (FindAllRecordProblems, at most `most_reported` of a kind named).
std::vector<TableProblem> FindTableProblems(ReadOnlyTable& table, const LayoutJudgement& judged, int most_reported,
                                            std::string& code_page);

// The walk over the records that check makes.
#include "tool/tables/check_records.h"

#endif  // NELVAS_TOOL_TABLES_CHECK_TABLE_H_
