// The review log of a run: each verdict a drill applies is appended to the
// log (reviews/review_log.h) as it is applied, one write each, so that a
// run killed on the way keeps every verdict before it. Like the journal,
// the log is a convenience: a verdict that cannot be noted is passed over,
// never stops the drill, and the learner is told at the end of the run.
#ifndef NELVAS_SHELL_REVIEW_NOTES_H_
#define NELVAS_SHELL_REVIEW_NOTES_H_

#include <cstdint>
#include <string>

#include "reviews/review_line.h"

// Where and how the run notes its verdicts.
struct ReviewNoting {
  std::string Table;                    // the table's file name as the journal names it; empty: nothing is noted
  std::string Path = kReviewLogFileName;  // the log, in the working directory
  const char* Drill = kNormalDrill;     // the drill under way: kNormalDrill, kChoiceDrill or kDueDrill
  uint32_t Missed = 0;                  // verdicts that could not be noted
  std::string Problem;                  // why the first of them was not
  std::string ReadProblem;              // why the due drill could not read the log, empty when it could
};
extern ReviewNoting ReviewNotes;

// Notes a verdict on the current record of TheTable in `direction`, its
// level moving from `before` to `after` (the same when the rule keeps it).
void NoteReview(int direction, int before, int after, bool right);

#endif  // NELVAS_SHELL_REVIEW_NOTES_H_
