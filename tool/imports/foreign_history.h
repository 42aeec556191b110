// The history another trainer kept, brought into the review log
// (reviews/review_log.h) beside the pairs an import stored: an Anki
// package's reviews, one line each at its time; a KVTML vocabulary's
// grades, one line each at the grade's date. Each line is marked as
// imported (its drill field "import"). Reviews of pairs that were not
// stored (refused, or in the table already) are left out: the levels the
// table holds did not come from them.
#ifndef NELVAS_TOOL_IMPORTS_FOREIGN_HISTORY_H_
#define NELVAS_TOOL_IMPORTS_FOREIGN_HISTORY_H_

#include <string>
#include <vector>

#include "text/code_pages.h"
#include "tool/imports/foreign_rows.h"
#include "tool/imports/word_list.h"

// Where the history goes.
struct HistoryTarget {
  std::string Log;    // the review log's path; empty writes none
  std::string Table;  // the table's name as the review log names it
  CodePage Page;      // the code page the pairs' words are stored in
};

// What writing the history did.
struct HistoryTally {
  long Written = 0;     // review lines appended
  std::string Problem;  // why the rest was not written, empty when all was
};

// Appends a line for each of `reviews` whose line is among `stored_lines`
// (ascending), with the words `checked` holds for that line.
HistoryTally WriteForeignHistory(const std::vector<ForeignReview>& reviews, const std::vector<int>& stored_lines,
                                 const CheckedList& checked, const HistoryTarget& target);

#endif  // NELVAS_TOOL_IMPORTS_FOREIGN_HISTORY_H_
