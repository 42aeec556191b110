// The level rule of both drills: a right answer raises a word one level, up
// to 9; a wrong one lowers it one level, but never below 1, and a word on
// level 0 stays there.
#include <string>

#include "drills/drills.h"
#include "shell/shell_state.h"

namespace {

int LevelAfter(int old_level, bool right) {
  if (right) return old_level < kLevels - 1 ? old_level + 1 : old_level;
  return old_level >= 2 ? old_level - 1 : old_level;
}

}  // namespace

void StepLevel(int direction, int old_level, bool right) {
  if (direction != kDirectionGermanToEsperanto && direction != kDirectionEsperantoToGerman) return;
  if (old_level < 0 || old_level >= kLevels) return;
  const int new_level = LevelAfter(old_level, right);
  if (new_level == old_level) return;
  // The counts move before the write, so a failed write leaves them counting
  // the word on its new level. A count already at 0 (the counts out of step
  // with the table) stays at 0 instead of wrapping round to 65535.
  if (LevelCounts[direction][old_level] > 0) --LevelCounts[direction][old_level];
  ++LevelCounts[direction][new_level];
  // The digit goes in as text too, so that a level field of character type
  // gets the level rather than blanks.
  const FieldValue value{std::to_string(new_level), static_cast<double>(new_level), false};
  PutValue(TheTable, LevelField(direction), value);
}
