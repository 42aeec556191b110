#include "tool/reports/pair_counts.h"

#include <string>
#include <string_view>

#include "pairs/word_pairs.h"
#include "tool/tables/byte_string_set.h"
#include "tool/tables/field_views.h"
#include "tool/tables/table_access.h"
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

namespace {

// The level of a loaded record in level field `index` (`name`), as StoredLevel reads it.
int LoadedLevel(const WordTable& record, int index, const char* name) {
  std::string_view bytes;
  if (LoadedFieldBytes(record, index, 'N', bytes) && bytes.size() == 1 && bytes[0] >= '0' && bytes[0] <= '9') {
    return bytes[0] - '0';
  }
  return ReadLevelOf(record, name);
}

}  // namespace

int CountLevelsOfTable(const std::string& name, const char* subcommand, std::string& path, PairCounts& counts) {
  counts = PairCounts{};
  int level_de = -1, level_ed = -1;
  bool found = false;
  return WalkTableForLooking(name, subcommand, path, [&](const WordTable& record) {
    if (!found) {
      level_de = FindField(record, kLevelFieldDE);
      level_ed = FindField(record, kLevelFieldED);
      found = true;
    }
    ++counts.Total;
    CountLevel(LoadedLevel(record, level_de, kLevelFieldDE), counts.Levels[1], counts.NoLevel[1]);
    CountLevel(LoadedLevel(record, level_ed, kLevelFieldED), counts.Levels[2], counts.NoLevel[2]);
  });
}
