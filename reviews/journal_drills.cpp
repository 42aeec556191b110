/*
 * Folds one run at a time into the last day per direction and level; the later day wins, so runs
 * may come in any order.
 */
#include "reviews/journal_drills.h"

#include <algorithm>

void NoteLevelDrills(const JournalEntry& run, LevelDrillDays& drills) {
  int64_t day = 0;
  // A start that gives no day leaves `drills` unchanged.
  if (!JournalDay(run.Start, day)) return;
  for (int d = 1; d <= 2; ++d) {
    for (int level = 0; level < kScheduleLevels; ++level) {
      if ((run.Directions[d].DrilledLevels & (1u << level)) == 0) continue;
      int64_t& last = drills.Days[d][level];
      last = last == kNoDay ? day : std::max(last, day);
    }
  }
}
