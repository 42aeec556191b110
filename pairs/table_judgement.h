// The one judgement of a table file's layout, for the trainer and every
// command of the table tool: what is wrong with its header, descriptors,
// records and word fields, each in one sentence, and which of the flaws
// keep the trainer and the commands from serving it. check lists all the
// flaws it finds; the trainer and the commands that refuse a table name
// the first that keeps it from being served, in the same words.
//
// The file is judged from one consistent look: its size, header and
// descriptors are read together, and read again when the file changed
// while it was judged (an import or a rewrite beside a check), so that a
// sound table is never called broken for bytes read at two moments.
#ifndef NELVAS_PAIRS_TABLE_JUDGEMENT_H_
#define NELVAS_PAIRS_TABLE_JUDGEMENT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "table/read_only_table.h"

enum class ProblemKind {
  kUnreadable,   // the words cannot be found or read: not a word table, or its layout is broken
  kDamaged,      // the words can be read, but the layout breaks the format: nothing is appended to it
  kBadLevel,     // a record's level is no level 0 to 9
  kControlByte,  // a stored word holds a control byte, which the trainer's screens act on
  kWarning,      // the trainer and the tool work on the table, but something about it deserves a look
  kNote          // nothing is wrong; a fact of the file's form worth knowing (an optional byte left out)
};

// Which flaws of the count the problem is about, for repair.
enum class CountFlaw {
  kNone,         // not about the count
  kMendable,     // the header's count disagrees with the records present: repair sets it
  kBeyondLimit,  // more records than a word table may hold: no count would make it one
};

struct TableProblem {
  ProblemKind Kind;               // how much the problem stands in the way
  std::string Text;               // what is wrong, in words for the learner
  bool KeepsFromServing = false;  // the trainer and the commands that change pairs refuse the table for it
  CountFlaw Count = CountFlaw::kNone;  // whether it is the header's count that is wrong
};

// The judgement of one look at a table file.
struct LayoutJudgement {
  FoundLayout Layout;                  // the header and descriptors of the look that was judged
  std::vector<TableProblem> Problems;  // what is wrong, in the order of the file
  int32_t RecordsPresent = -1;         // whole records before the end marker, -1 when they were not counted
};

// Judges the open `file` from one consistent look (at most a few looks
// while it keeps changing; the last is judged). Returns 0, or the status of
// a read or status call that failed (nothing is judged then).
int16_t JudgeTableLayout(int file, LayoutJudgement& judged);

// The first problem that keeps the table from being served; nullptr when none does.
const TableProblem* FirstProblemKeepingFromService(const LayoutJudgement& judged);
// Its text for a refusal, with the way on for a count that repair mends
// ("; nelvas-table check FILE tells more, nelvas-table repair FILE sets the
// count to the records the file holds", `shown_file` as given) or that it
// does not; empty when the table is served.
std::string WhyNotServed(const LayoutJudgement& judged, const std::string& shown_file);

// Opens `path` (as named, ".dbf" added as the trainer adds it) for reading
// and judges it, for a refusal of the storage (TableStatus kNotATable) to
// name the same reason as check: the first problem keeping it from being
// served, or, when it cannot be read, why not.
std::string WhyFileNotServed(const std::string& path);

#endif  // NELVAS_PAIRS_TABLE_JUDGEMENT_H_
