// The level rule of both drills: a right answer raises a word one level, up
// to 9; a wrong one lowers it one level, but never below 1, and a word on
// level 0 stays there.
#include "drills/drills.h"
#include "pairs/word_pairs.h"
#include "shell/review_notes.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"
#include "shell/table_replacement.h"

void StepLevel(int direction, int old_level, bool right) {
  if (direction != kDirectionGermanToEsperanto && direction != kDirectionEsperantoToGerman) return;
  if (old_level < 0 || old_level >= kLevels) return;
  CountVerdict(direction, right);
  const int new_level = LevelAfterVerdict(old_level, right);
  const UnwrittenChange verdict{TheTable.CurrentRecord, direction, new_level};
  if (RunTableReplaced()) {
    // A table replaced under the run takes the verdict into the new table;
    // the line is noted first, while the record asked is still the current one.
    NoteReview(direction, old_level, new_level, right);
    CarryIntoReplacedTable(&verdict);
    return;
  }
  // The learner thought while the record stood read: cp onto the table
  // meanwhile would put another pair there. The verdict is then not
  // written, nor noted, and every menu warns of the failed write.
  if (CurrentRecordWrittenOver(TheTable)) return;
  if (new_level != old_level) MoveToLevel(direction, old_level, new_level);
  // After the level's write: a run killed between the two keeps the level
  // and loses the line, never the reverse.
  NoteReview(direction, old_level, new_level, right);
}
