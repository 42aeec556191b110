#include "tool/reports/pair_counts.h"

#include <string>
#include <string_view>

#include "tool/tables/byte_string_set.h"
#include "tool/tables/field_views.h"
#include "tool/tables/word_table_defaults.h"

namespace {

void CountLevel(int level, uint32_t levels[kCountedLevels], uint32_t& no_level) {
  if (level >= 0 && level < kCountedLevels) ++levels[level];
  else ++no_level;
}

}  // namespace

PairCounts CountPairs(TableImage& image) {
  PairCounts counts;
  counts.Total = static_cast<uint32_t>(image.RecordCount);
  const WordFieldIndices fields = FindWordFields(image.Fields);
  // Each pair's words go into a set once: a pair that is there already
  // counts as a duplicate.
  ByteStringSet seen;
  ClearByteStringSet(seen, size_t(image.RecordCount));
  std::string key;
  for (int32_t k = 1; k <= image.RecordCount; ++k) {
    CountLevel(StoredLevelAt(image, k, fields.LevelDE, kLevelFieldDE), counts.Levels[1], counts.NoLevel[1]);
    CountLevel(StoredLevelAt(image, k, fields.LevelED, kLevelFieldED), counts.Levels[2], counts.NoLevel[2]);
    const std::string_view esperanto = StoredWordAt(image, k, fields.Esperanto);
    const std::string_view german = StoredWordAt(image, k, fields.German);
    if (esperanto.empty() && german.empty()) ++counts.Blank;
    if (IsDeletedRecord(image, k)) ++counts.Deleted;
    WordPairKey(esperanto, german, key);
    bool added = false;
    AddToByteStringSet(seen, key, added);
    if (!added) ++counts.Duplicate;
  }
  return counts;
}
