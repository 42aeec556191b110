#include "shell/run_levels.h"

#include <algorithm>
#include <cstdint>

#include "pairs/word_pairs.h"
#include "table/record_blocks.h"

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
  // A level outside the array is left out here, though WordTotal has already counted the pair.
  if (pair.LevelDE >= 0 && pair.LevelDE < kLevels) CountUp(LevelCounts[kDirectionGermanToEsperanto][pair.LevelDE]);
  if (pair.LevelED >= 0 && pair.LevelED < kLevels) CountUp(LevelCounts[kDirectionEsperantoToGerman][pair.LevelED]);
}

namespace {

// Counts the current record of TheTable.
void CountCurrentRecord() {
  ++WordTotal;
  CountLevel(kDirectionGermanToEsperanto, ReadLevel(kDirectionGermanToEsperanto));
  CountLevel(kDirectionEsperantoToGerman, ReadLevel(kDirectionEsperantoToGerman));
}

// The places of the two level fields in a record window, where each is a
// field of one digit (OneDigitLevelPlace), else -1.
struct LevelPlaces {
  int Places[3];  // by direction (1, 2); entry 0 unused
};

LevelPlaces FindLevelPlaces() {
  LevelPlaces found{};
  for (const int direction : {kDirectionGermanToEsperanto, kDirectionEsperantoToGerman}) {
    const int place = OneDigitLevelPlace(TheTable, LevelField(direction));
    // A field reaching the window's last byte (none that the handle opens
    // does) lies beyond the record in a block: it is read in full instead.
    found.Places[direction] = place >= 0 && place + 1 < TheTable.RecordLength ? place : -1;
  }
  return found;
}

// The level of record k of `block` in `direction`, as ReadLevel reads it
// with the record current: the digit where it lies, or else the record
// made current and its field read in full.
int BlockRecordLevel(const RecordBlock& block, int32_t k, const LevelPlaces& places, int direction) {
  const int place = places.Places[direction];
  if (place >= 0) {
    const int level = LevelOfDigit(BlockRecordBytes(block, k)[1 + static_cast<size_t>(place)]);
    if (level >= 0) return level;
  }
  LoadBlockRecord(TheTable, block, k);
  return ReadLevel(direction);
}

// Counts records 1 .. RecordCount in blocks as far as they can be read
// whole, and returns the first record not counted (RecordCount + 1 when
// all are).
int32_t CountInBlocks() {
  const LevelPlaces places = FindLevelPlaces();
  int32_t next = 1, failed = 0;
  ForEachRecordBlock(TheTable, TheTable.RecordCount, failed, [&](const RecordBlock& block) {
    for (int32_t k = block.First; k < block.First + block.Count; ++k) {
      ++WordTotal;
      CountLevel(kDirectionGermanToEsperanto, BlockRecordLevel(block, k, places, kDirectionGermanToEsperanto));
      CountLevel(kDirectionEsperantoToGerman, BlockRecordLevel(block, k, places, kDirectionEsperantoToGerman));
    }
    next = block.First + block.Count;
  });
  return next;
}

}  // namespace

void CountLevels() {
  ClearCounts();
  // A failed opening leaves EndOfTable clear on a handle without records.
  if (TheTable.TableFile < 0) return;
  EndOfTable = TheTable.RecordCount < 1;
  if (EndOfTable) return;
  // The records are read in blocks, as the table tool reads them, rather
  // than one read each: the count is what the learner waits for at every
  // start. From a block that cannot be read whole (a file shortened under
  // the count, a failing read) on, they are read one at a time as the walk
  // reads them, so that every record is counted as the walk would count it.
  const int32_t next = CountInBlocks();
  GoToRecord(TheTable, std::min(next, TheTable.RecordCount));
  if (next <= TheTable.RecordCount) {
    while (!EndOfTable) {
      CountCurrentRecord();
      NextRecord(TheTable);
    }
  }
  // As the walk ends: past the last record, which is current, its window
  // read from the file.
  EndOfTable = true;
  TableStatus = 0;
}

void CountLevelsOf(const std::vector<PairState>& pairs) {
  ClearCounts();
  for (const PairState& pair : pairs) {
    ++WordTotal;  // a word table holds at most 65,535 records: no wrap
    CountLevel(kDirectionGermanToEsperanto, pair.LevelDE);
    CountLevel(kDirectionEsperantoToGerman, pair.LevelED);
  }
}
