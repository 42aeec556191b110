// The level rule of both drills: a right answer raises a word one level, up
// to 9; a wrong one lowers it one level, but never below 1, and a word on
// level 0 stays there.
#include "drills/drills.h"
#include "pairs/word_pairs.h"
#include "shell/review_notes.h"
#include "shell/run_levels.h"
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
  CountVerdict(direction, right);
  const int new_level = LevelAfter(old_level, right);
  if (new_level != old_level) MoveToLevel(direction, old_level, new_level);
  // After the level's write: a run killed between the two keeps the level
  // and loses the line, never the reverse.
  NoteReview(direction, old_level, new_level, right);
}
