// Moving a level: every word on one level of a direction goes to another
// level of the same direction, written record by record as the walk goes.
#include "maintenance/level_steps.h"
#include "maintenance/maintenance.h"
#include "console/screen.h"
#include "shell/shell_state.h"

namespace {

// Shows `prompt`, reads a level digit and echoes it; -1 cancels.
int AskLevel(const char* prompt) {
  WriteText(prompt);
  const int level = ReadLevelKey();
  if (level < 0) return -1;
  WriteChar(static_cast<uint8_t>('0' + level));
  EndLine();
  return level;
}

void MoveWordsOfLevel(int direction, int source, int target) {
  EndOfTable = false;
  GoToRecord(TheTable, 1);
  while (!EndOfTable) {
    if (ReadLevel(direction) == source) {
      ShiftLevelCount(direction, source, target);
      WriteLevel(direction, target);
    }
    NextRecord(TheTable);
  }
}

}  // namespace

void MoveLevel(char direction_key) {
  const int direction = DirectionOfKey(direction_key);
  const int source = AskLevel("de ^stupo     = ");
  if (source < 0) return;
  const int target = AskLevel("al ^stupo     = ");
  if (target < 0 || target == source) return;
  if (LevelCounts[direction][source] == 0) return;
  MoveWordsOfLevel(direction, source, target);
}
