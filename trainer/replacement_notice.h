// What the learner is told of a table replaced under the run
// (shell/table_replacement.h): one row at the main menu, in the words of
// the other warnings there, and a line at the end of the run where the
// run's table now lives beside the name.
#ifndef NELVAS_TRAINER_REPLACEMENT_NOTICE_H_
#define NELVAS_TRAINER_REPLACEMENT_NOTICE_H_

#include <string>

#include "shell/table_replacement.h"

// The row-25 notice of `replacement`; empty for kNone.
std::string ReplacementNoticeText(const TableReplacement& replacement);
// Writes the notice of LatestReplacement on row 25 as the other warnings
// are written; false, writing nothing, when there is none.
bool ShowReplacementNotice();
// For standard error at the end of a run that went on in a table written
// beside the name: where it is and why; empty otherwise.
std::string BesideTableProblem();

#endif  // NELVAS_TRAINER_REPLACEMENT_NOTICE_H_
