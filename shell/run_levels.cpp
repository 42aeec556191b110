#include "shell/run_levels.h"

#include <cstdint>

#include "shell/shell_state.h"

namespace {

// The counts are 16-bit: one at 65535 stays there instead of wrapping to 0.
void CountUp(uint16_t& count) {
  if (count < UINT16_MAX) ++count;
}

// Levels outside 0..9, and tables without the level field, count in no cell.
void CountLevel(int direction, int level) {
  if (level >= 0 && level < kLevels) ++LevelCounts[direction][level];
}

void ClearCounts() {
  for (auto& row : LevelCounts) {
    for (auto& cell : row) cell = 0;
  }
  WordTotal = 0;
}

}  // namespace

int ReadLevel(int direction) { return ReadLevelOf(TheTable, LevelField(direction)); }

void WriteLevel(int direction, int level) { WriteLevelField(TheTable, LevelField(direction), level); }

void ShiftLevelCount(int direction, int from, int to) {
  if (LevelCounts[direction][from] > 0) --LevelCounts[direction][from];
  CountUp(LevelCounts[direction][to]);
}

void MoveToLevel(int direction, int from, int to) {
  ShiftLevelCount(direction, from, to);
  WriteLevel(direction, to);
}

void CountNewPair(const NewWordPair& pair) {
  CountUp(WordTotal);
  if (pair.LevelDE >= 0 && pair.LevelDE < kLevels) CountUp(LevelCounts[kDirectionGermanToEsperanto][pair.LevelDE]);
  if (pair.LevelED >= 0 && pair.LevelED < kLevels) CountUp(LevelCounts[kDirectionEsperantoToGerman][pair.LevelED]);
}

void CountLevels() {
  ClearCounts();
  // A failed opening leaves EndOfTable clear on a handle without records.
  if (TheTable.TableFile < 0) return;
  ForEachRecord(TheTable, [](int32_t) {
    ++WordTotal;
    CountLevel(kDirectionGermanToEsperanto, ReadLevel(kDirectionGermanToEsperanto));
    CountLevel(kDirectionEsperantoToGerman, ReadLevel(kDirectionEsperantoToGerman));
    return true;
  });
}

void CountLevelsOf(const std::vector<PairState>& pairs) {
  ClearCounts();
  for (const PairState& pair : pairs) {
    ++WordTotal;  // a word table holds at most 65,535 records: no wrap
    CountLevel(kDirectionGermanToEsperanto, pair.LevelDE);
    CountLevel(kDirectionEsperantoToGerman, pair.LevelED);
  }
}
