/*
 * Holds the variables that the run's operations share, and adds to RunTally only for the two real
 * directions, so index 0 stays unused.
 */
#include "shell/shell_state.h"

WordTable TheTable;
uint16_t LevelCounts[3][kLevels];
uint16_t WordTotal;
uint8_t LastLevel[3];
uint8_t BeepOn = 1;
SessionTally RunTally;

void CountVerdict(int direction, bool right) {
  if (direction != kDirectionGermanToEsperanto && direction != kDirectionEsperantoToGerman) return;
  ++(right ? RunTally.Right : RunTally.Wrong)[direction];
}

void CountDrilledLevel(int direction, int level) {
  if (direction != kDirectionGermanToEsperanto && direction != kDirectionEsperantoToGerman) return;
  if (level < 0 || level >= kLevels) return;
  // Drills of levels 0 and 3 leave 1 + 8 = 9; repeating one changes nothing.
  RunTally.DrilledLevels[direction] = static_cast<uint16_t>(RunTally.DrilledLevels[direction] | (1u << level));
}
