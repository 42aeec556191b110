#include "shell/shell_state.h"

WordTable TheTable;
uint16_t LevelCounts[3][kLevels];
uint16_t WordTotal;
uint8_t LastLevel[3];
uint8_t BeepOn = 1;
