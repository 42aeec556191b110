#include "tool/reports/pair_counts.h"

#include <algorithm>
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
  return WalkTableForLooking(name, subcommand, path, [&](const WordTable& record, uint8_t) {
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

namespace {

// The width of a word field, 0 when the table has none.
size_t WidthOf(const WordTable& table, int index) { return index < 0 ? 0 : table.Fields[index].Length; }

}  // namespace

int CountPairsOfTable(const std::string& name, const char* subcommand, std::string& path, PairCounts& counts) {
  counts = PairCounts{};  // a table of no records is never visited
  WordFieldIndices fields{-1, -1, -1, -1};
  // Each pair's words go into a set once: a pair that is there already
  // counts as a duplicate.
  ByteStringSet seen;
  ByteStringBatch pending;  // the keys of the last few pairs, their slots fetched ahead
  std::string key;
  bool started = false;
  const int refused = WalkTableForLooking(name, subcommand, path, [&](const WordTable& record, uint8_t flag) {
    if (!started) {
      fields = FindWordFields(record);
      const auto records = size_t(std::max<int32_t>(record.RecordCount, 0));
      ClearByteStringSet(seen, records, records * (2 + WidthOf(record, fields.Esperanto) + WidthOf(record, fields.German)));
      started = true;
    }
    ++counts.Total;
    CountLevel(LoadedLevel(record, fields.LevelDE, kLevelFieldDE), counts.Levels[1], counts.NoLevel[1]);
    CountLevel(LoadedLevel(record, fields.LevelED, kLevelFieldED), counts.Levels[2], counts.NoLevel[2]);
    std::string_view esperanto, german;
    if (LoadedFieldBytes(record, fields.Esperanto, 'C', esperanto)) esperanto = WithoutFillingBlanks(esperanto);
    if (LoadedFieldBytes(record, fields.German, 'C', german)) german = WithoutFillingBlanks(german);
    if (esperanto.empty() && german.empty()) ++counts.Blank;
    if (flag == kDeletedFlag) ++counts.Deleted;
    WordPairKey(esperanto, german, key);
    QueueForByteStringSet(seen, pending, key, counts.Duplicate);
  });
  AddByteStringBatch(seen, pending, counts.Duplicate);
  return refused;
}
