// The program-wide state of a run: the one open table, the level
// statistics kept in step in memory, the last-drilled levels and the bell.
#ifndef NELVAS_SHELL_SHELL_STATE_H_
#define NELVAS_SHELL_SHELL_STATE_H_

#include <cstdint>

#include "pairs/word_pairs.h"
#include "table/word_table.h"

// The one open table of the run; every operation reaches it directly.
extern WordTable TheTable;
// Records on each level, per direction: LevelCounts[direction][level], with
// direction 1 or 2 (index 0 unused).
extern uint16_t LevelCounts[3][kLevels];
// Records counted at start-up, plus one for each pair added.
extern uint16_t WordTotal;
// The level drilled last in each direction (index 1 and 2); values of 10 or
// more come from a progress file and mark no level.
extern uint8_t LastLevel[3];
// Whether a recognised right answer sounds the bell.
extern uint8_t BeepOn;

// What the run has done so far, for the session journal; per direction
// (index 1 and 2).
struct SessionTally {
  uint32_t Right[3];          // answers judged right
  uint32_t Wrong[3];          // answers judged wrong
  uint16_t DrilledLevels[3];  // bit k set once a drill of level k began
};
extern SessionTally RunTally;
// Counts a verdict applied to a word in `direction`.
void CountVerdict(int direction, bool right);
// Notes that a drill of `level` began in `direction`.
void CountDrilledLevel(int direction, int level);

#endif  // NELVAS_SHELL_SHELL_STATE_H_
