// The days each level was drilled last, from the session journal
// (journal/journal_line.h), for the estimate of the words the review log
// knows nothing of (reviews/word_schedule.h).
#ifndef NELVAS_REVIEWS_JOURNAL_DRILLS_H_
#define NELVAS_REVIEWS_JOURNAL_DRILLS_H_

#include "journal/journal_line.h"
#include "reviews/word_schedule.h"

// Notes the levels that `run` drilled on the day it began.
void NoteLevelDrills(const JournalEntry& run, LevelDrillDays& drills);

#endif  // NELVAS_REVIEWS_JOURNAL_DRILLS_H_
