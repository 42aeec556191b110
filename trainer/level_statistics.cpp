/*
 * Prints LevelCounts as one row per level, German to Esperanto on the left, with a star beside the
 * level that LastLevel holds for that direction.
 */
#include "trainer/level_statistics.h"

#include "console/screen.h"
#include "pairs/word_pairs.h"
#include "shell/shell_state.h"

namespace {

// The blank keeps the columns aligned when there is no star.
void WriteMark(int direction, int level) { WriteChar(LastLevel[direction] == level ? '*' : ' '); }

}  // namespace

void ShowLevelTable() {
  WriteText("         D->E    E->D");
  EndLine();
  for (int level = 0; level < kLevels; ++level) {
    WriteNumber(level, 6);
    WriteNumber(LevelCounts[kDirectionGermanToEsperanto][level], 6);
    WriteMark(kDirectionGermanToEsperanto, level);
    WriteNumber(LevelCounts[kDirectionEsperantoToGerman][level], 6);
    WriteMark(kDirectionEsperantoToGerman, level);
    EndLine();
  }
  EndLine();
}
