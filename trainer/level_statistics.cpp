#include "trainer/level_statistics.h"

#include "console/screen.h"
#include "pairs/word_pairs.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"

namespace {

// Levels outside 0..9, and tables without the level field, count in no cell.
void CountLevel(int direction) {
  const int level = ReadLevel(direction);
  if (level >= 0 && level < kLevels) ++LevelCounts[direction][level];
}

void WriteMark(int direction, int level) { WriteChar(LastLevel[direction] == level ? '*' : ' '); }

}  // namespace

void CountLevels() {
  for (auto& row : LevelCounts) {
    for (auto& cell : row) cell = 0;
  }
  WordTotal = 0;
  // A failed opening leaves EndOfTable clear on a handle without records.
  if (TheTable.TableFile < 0) return;
  ForEachRecord(TheTable, [](int32_t) {
    ++WordTotal;
    CountLevel(kDirectionGermanToEsperanto);
    CountLevel(kDirectionEsperantoToGerman);
    return true;
  });
}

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
