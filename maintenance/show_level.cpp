// Listing the words of a level: every pair on the chosen level of one
// direction, ten to a page, as the drill of that direction would ask it.
#include "maintenance/level_steps.h"
#include "maintenance/maintenance.h"
#include "maintenance/pair_lines.h"
#include "console/screen.h"
#include "shell/prompts.h"
#include "shell/shell_state.h"

namespace {

// Lists the pairs of `level`; false when the learner left with Esc (or the
// input ended) at a page wait.
bool ListPairsOfLevel(int direction, int level) {
  int shown = 0;
  while (!EndOfTable) {
    if (ReadLevel(direction) == level) {
      ShowPairLines(direction);
      if (++shown == kPairsPerPage) {
        // The next page is not cleared: it goes on where the key prompt
        // stands, and the screen scrolls up beneath it.
        if (WaitForKey() == kKeyEscape || InputEnded()) return false;
        shown = 0;
      }
    }
    NextRecord(TheTable);
  }
  if (shown > 0) WaitForKey();
  return true;
}

}  // namespace

void ShowLevel(char direction_key) {
  const int direction = DirectionOfKey(direction_key);
  WriteText("^Stupo : (0..9) = ");
  const int level = ReadLevelKey();
  if (level < 0 || LevelCounts[direction][level] == 0) return;
  EndOfTable = false;
  GoToRecord(TheTable, 1);
  ResetScreen();
  ListPairsOfLevel(direction, level);
}
