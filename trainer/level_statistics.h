// The level statistics: how many words stand on each level in each
// direction, counted once at start-up and then kept in step in memory.
#ifndef NELVAS_TRAINER_LEVEL_STATISTICS_H_
#define NELVAS_TRAINER_LEVEL_STATISTICS_H_

#include "shell/run_levels.h"  // CountLevels

// Writes the twelve lines of the statistics table at the cursor: header,
// ten rows with the marks of the last-drilled levels, a blank line.
void ShowLevelTable();

#endif  // NELVAS_TRAINER_LEVEL_STATISTICS_H_
