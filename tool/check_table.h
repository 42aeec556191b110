// Judging a table file: what keeps the trainer, an export or an import from
// working on it.
#ifndef NELVAS_TOOL_CHECK_TABLE_H_
#define NELVAS_TOOL_CHECK_TABLE_H_

#include <string>
#include <vector>

#include "table/read_only_table.h"

enum class ProblemKind {
  kUnreadable,  // the words cannot be found or read: not a word table, or its layout is broken
  kDamaged,     // the words can be read, but the layout breaks the format: nothing is appended to it
  kBadLevel,    // a record's level is no level 0 to 9
  kControlByte,  // a stored word holds a control byte, which the trainer's screens act on
  kWarning      // the trainer and the tool work on the table, but something about it deserves a look
};

struct TableProblem {
  ProblemKind Kind;  // how much the problem stands in the way
  std::string Text;  // what is wrong, in words for the learner
};

// The header, the descriptors, the file's size, the end marker and the
// four word fields. Reads only the end marker's byte beyond what the reader
// already holds.
std::vector<TableProblem> FindLayoutProblems(ReadOnlyTable& table);

// Reads every record and adds a problem for each level field that is
// blank, no number or outside 0 to 9 (at most `most_reported` of them, then
// one line that counts the rest), and one warning each for the records
// marked deleted and for those whose words hold UTF-8 bytes (naming at
// most `most_reported` of them). Needs a table without kUnreadable problems.
void FindRecordProblems(ReadOnlyTable& table, int most_reported, std::vector<TableProblem>& problems);

// Reads every record and adds a problem for each word (F1, F2) that holds
// a byte below 32 or 127 (at most `most_reported` of them, then one line
// that counts the rest). Needs a table without kUnreadable problems.
void FindControlBytes(ReadOnlyTable& table, int most_reported, std::vector<TableProblem>& problems);

// Whether any problem is of `kind`.
bool HasProblemOf(const std::vector<TableProblem>& problems, ProblemKind kind);
// Refuses to `verb` the table at `path` for its problems that make it
// unreadable: the reason and each of them go to standard error. Returns
// the exit code.
int RefuseUnreadableTable(const std::string& path, const char* verb, const std::vector<TableProblem>& problems);
// Whether any problem is more than a warning: nothing is appended to such a table.
bool HasProblemBeyondWarnings(const std::vector<TableProblem>& problems);

#endif  // NELVAS_TOOL_CHECK_TABLE_H_
