// The days each level was drilled last, from the session journal
// (journal/journal_line.h), for the estimate of the words the review log
// knows nothing of (reviews/word_schedule.h).
#ifndef NELVAS_REVIEWS_JOURNAL_DRILLS_H_
#define NELVAS_REVIEWS_JOURNAL_DRILLS_H_

#include <functional>
#include <string>

#include "journal/journal_line.h"
#include "reviews/word_schedule.h"

// Notes the levels that `run` drilled on the day it began.
void NoteLevelDrills(const JournalEntry& run, LevelDrillDays& drills);

// Reads the journal at `path` and notes the drills of each run for which
// on_table(run.Table) holds. Damaged lines are passed over. False when the
// journal cannot be read or is refused: `why_not` says why, `missing`
// whether nothing stands at its name.
bool ReadLevelDrillDays(const std::string& path, const std::function<bool(const std::string&)>& on_table,
                        LevelDrillDays& drills, std::string& why_not, bool& missing);

#endif  // NELVAS_REVIEWS_JOURNAL_DRILLS_H_
