// Which levels are due: a level k not drilled for 2^(k-1) days or more
// (1, 2, 4, ... 256 days) in a direction is due, since its words were
// answered right k-1 times more than wrong and can wait longer each time.
#ifndef NELVAS_TOOL_REPORTS_DUE_LEVELS_H_
#define NELVAS_TOOL_REPORTS_DUE_LEVELS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "journal/journal_line.h"
#include "tool/reports/pair_counts.h"

constexpr int64_t kNeverDrilled = INT64_MIN;

// A level that is due.
struct DueLevel {
  int Direction;    // 1 D->E, 2 E->D
  int Level;        // 1 to 9
  uint32_t Words;   // words on it now
  int64_t LastDay;  // the day it was drilled last (days since 1970-01-01), or kNeverDrilled
  int64_t Overdue;  // days past the day it became due; for a level never drilled, its interval
};

// The days between drills of level k: 2^(k-1).
int64_t DrillInterval(int level);

// Per direction ([1] D->E, [2] E->D) and level, the last day a drill of it
// began, as the journal's runs on the table tell it, each run noted as it
// is read; kNeverDrilled where none did.
struct LastDrills {
  int64_t Days[3][kCountedLevels];
};
LastDrills NoDrillsYet();
void NoteDrills(const JournalEntry& run, LastDrills& last);

// The due levels with words on them, given the last drills and `today`:
// per direction, most overdue first (those never drilled first of all),
// then by level.
std::vector<DueLevel> FindDueLevels(const LastDrills& last, const PairCounts& counts, int64_t today);

// The text due prints: each direction's due levels, or "nothing is due".
std::string DescribeDueLevels(const std::vector<DueLevel>& due, int64_t today);

#endif  // NELVAS_TOOL_REPORTS_DUE_LEVELS_H_
