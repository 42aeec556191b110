/*
 * Tallies a table image in one pass over its records, from 1 to RecordCount. The counts overlap: a
 * record flagged deleted still counts in its levels, and can be blank and a duplicate as well.
 */
#include "tool/pair_counts.h"

#include <string>
#include <unordered_set>

#include "tool/table_layout.h"

namespace {

// The range check also guards the array: a level below 0 or from kCountedLevels up goes to
// no_level.
void CountLevel(int level, uint32_t levels[kCountedLevels], uint32_t& no_level) {
  if (level >= 0 && level < kCountedLevels) ++levels[level];
  else ++no_level;
}

}  // namespace

PairCounts CountPairs(TableImage& image) {
  PairCounts counts;
  counts.Total = static_cast<uint32_t>(image.RecordCount);
  std::unordered_set<std::string> seen;
  seen.reserve(size_t(image.RecordCount));
  for (int32_t k = 1; k <= image.RecordCount; ++k) {
    // The reads of levels and words below take no record number, so the record has to be loaded
    // first.
    LoadImageRecord(image, k);
    CountLevel(StoredLevel(image, kLevelFieldDE), counts.Levels[1], counts.NoLevel[1]);
    CountLevel(StoredLevel(image, kLevelFieldED), counts.Levels[2], counts.NoLevel[2]);
    const std::string esperanto = StoredWord(image, kEsperantoField);
    const std::string german = StoredWord(image, kGermanField);
    if (esperanto.empty() && german.empty()) ++counts.Blank;
    // No word holds a NUL byte that GetValue keeps, so it parts the two words.
    if (!seen.insert(esperanto + '\0' + german).second) ++counts.Duplicate;
    if (IsDeletedRecord(image, k)) ++counts.Deleted;
  }
  return counts;
}
