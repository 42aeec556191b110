// Judging a table file: what keeps the trainer, an export or an import from
// working on it.
#ifndef NELVAS_TOOL_TABLES_CHECK_TABLE_H_
#define NELVAS_TOOL_TABLES_CHECK_TABLE_H_

#include <string>
#include <vector>

#include "table/read_only_table.h"

enum class ProblemKind {
  kUnreadable,  // the words cannot be found or read: not a word table, or its layout is broken
  kDamaged,     // the words can be read, but the layout breaks the format: nothing is appended to it
  kBadLevel,    // a record's level is no level 0 to 9
  kControlByte,  // a stored word holds a control byte, which the trainer's screens act on
  kWarning,     // the trainer and the tool work on the table, but something about it deserves a look
  kNote         // nothing is wrong; a fact of the file's form worth knowing (an optional byte left out)
};

struct TableProblem {
  ProblemKind Kind;  // how much the problem stands in the way
  std::string Text;  // what is wrong, in words for the learner
};

// The header, the descriptors, the file's size, the end marker and the
// four word fields. Reads only the end marker's byte beyond what the reader
// already holds.
std::vector<TableProblem> FindLayoutProblems(ReadOnlyTable& table);

// Everything that check finds: the layout's problems; then, when the words
// can be found, the code page of the words as the trainer and every command
// judge it (into table.WordCodePage and, in words, `code_page`; a page not
// known is a problem), and the problems of the records
// (FindAllRecordProblems, at most `most_reported` of a kind named).
std::vector<TableProblem> FindTableProblems(ReadOnlyTable& table, int most_reported, std::string& code_page);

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
