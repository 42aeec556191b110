#include "maintenance/level_steps.h"

#include <string>

#include "console/screen.h"
#include "shell/shell_state.h"

int ReadLevelKey() {
  DiscardWaitingKeys();
  // A function key gives 0 here and cancels like any other non-digit; its
  // scan code stays queued until the menu discards it, so it never counts
  // as a digit.
  const uint8_t key = ReadKey();
  return key >= '0' && key <= '9' ? key - '0' : -1;
}

void ShiftLevelCount(int direction, int from, int to) {
  // The counts are 16-bit; a count that has reached 0 stays there, so that a
  // table holding more words on a level than counted (a write that failed
  // earlier in the run) does not wrap a count round to 65535.
  if (LevelCounts[direction][from] > 0) --LevelCounts[direction][from];
  if (LevelCounts[direction][to] < UINT16_MAX) ++LevelCounts[direction][to];
}

void WriteLevel(int direction, int level) {
  // The text goes with the number, so that a level field of character type
  // would also get the digit.
  const FieldValue value{std::to_string(level), static_cast<double>(level), false};
  PutValue(TheTable, LevelField(direction), value);
}
