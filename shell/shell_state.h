// The program-wide state of a run: the one open table, the level
// statistics kept in step in memory, the last-drilled levels and the bell.
#ifndef NELVAS_SHELL_SHELL_STATE_H_
#define NELVAS_SHELL_SHELL_STATE_H_

#include <cstdint>
#include <string>

#include "table/word_table.h"

constexpr int kDirectionGermanToEsperanto = 1;  // key D, column "D->E", level field "F12"
constexpr int kDirectionEsperantoToGerman = 2;  // key E, column "E->D", level field "F21"
constexpr int kLevels = 10;                     // levels 0 to 9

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

// 1 for the direction key 'D', 2 for any other key.
int DirectionOfKey(char key);
// "F12" for direction 1, "F21" for direction 2.
const char* LevelField(int direction);
// The word's level in `direction` for the current record: the level field's
// number rounded to the nearest whole number, halves away from zero. -1 when
// the table has no such field, or it holds no value; callers count only
// levels 0 to 9.
int ReadLevel(int direction);

#endif  // NELVAS_SHELL_SHELL_STATE_H_
