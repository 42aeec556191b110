#include "shell/shell_state.h"

#include <cmath>

WordTable TheTable;
uint16_t LevelCounts[3][kLevels];
uint16_t WordTotal;
uint8_t LastLevel[3];
uint8_t BeepOn = 1;

int DirectionOfKey(char key) { return key == 'D' ? kDirectionGermanToEsperanto : kDirectionEsperantoToGerman; }

const char* LevelField(int direction) { return direction == kDirectionGermanToEsperanto ? "F12" : "F21"; }

int ReadLevel(int direction) {
  // NaN stays when GetValue stores nothing (no such field, an empty field).
  FieldValue value{"", NAN, false};
  GetValue(TheTable, LevelField(direction), value);
  if (!std::isfinite(value.Number) || std::fabs(value.Number) > 1e6) return -1;
  return static_cast<int>(std::round(value.Number));  // halves away from zero
}
