// Moving a level: every word on one level of a direction goes to another
// level of the same direction, written record by record as the walk goes.
#include "maintenance/maintenance.h"
#include "pairs/word_pairs.h"
#include "shell/level_prompt.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"
#include "shell/table_replacement.h"

namespace {

void MoveWordsOfLevel(int direction, int source, int target) {
  ForEachRecord(TheTable, [&](int32_t) {
    if (ReadLevel(direction) == source) MoveToLevel(direction, source, target);
    return true;
  });
}

}  // namespace

void MoveLevel(char direction_key) {
  const int direction = DirectionOfKey(direction_key);
  const int source = AskLevel("de ^stupo     = ", true);
  if (source < 0) return;
  const int target = AskLevel("al ^stupo     = ", true);
  if (target < 0 || target == source) return;
  CarryOverReplacedTable();  // the walk then moves the words of the table the run works on
  if (LevelCounts[direction][source] == 0) return;
  MoveWordsOfLevel(direction, source, target);
}
