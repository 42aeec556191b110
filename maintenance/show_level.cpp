// Listing the words of a level: every pair on the chosen level of one
// direction, ten to a page, as the drill of that direction would ask it.
#include "console/screen.h"
#include "maintenance/maintenance.h"
#include "maintenance/pair_lines.h"
#include "pairs/word_pairs.h"
#include "shell/level_prompt.h"
#include "shell/prompts.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"

namespace {

// Lists the pairs of `level`; false when the learner left with Esc (or the
// input ended) at a page wait.
bool ListPairsOfLevel(int direction, int level) {
  int shown = 0;
  bool left = false;
  ForEachRecord(TheTable, [&](int32_t) {
    if (ReadLevel(direction) != level) return true;
    ShowPairLines(direction);
    if (++shown < kPairsPerPage) return true;
    shown = 0;
    // The next page is not cleared: it goes on where the key prompt
    // stands, and the screen scrolls up beneath it.
    left = WaitForKey() == kKeyEscape || InputEnded();
    return !left;
  });
  if (left) return false;
  if (shown > 0) WaitForKey();
  return true;
}

}  // namespace

void ShowLevel(char direction_key) {
  const int direction = DirectionOfKey(direction_key);
  const int level = AskLevel("^Stupo : (0..9) = ", false);
  if (level < 0 || LevelCounts[direction][level] == 0) return;
  ResetScreen();
  ListPairsOfLevel(direction, level);
}
