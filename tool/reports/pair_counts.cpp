#include "tool/reports/pair_counts.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "pairs/pair_set.h"
#include "pairs/word_pairs.h"
#include "table/record_blocks.h"
#include "tool/access/field_views.h"
#include "tool/access/table_access.h"
#include "tool/access/word_table_defaults.h"
#include "tool/tool_commands.h"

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
      level_de = FieldIndex(record, kLevelFieldDE);
      level_ed = FieldIndex(record, kLevelFieldED);
      found = true;
    }
    ++counts.Total;
    CountLevel(LoadedLevel(record, level_de, kLevelFieldDE), counts.Levels[1], counts.NoLevel[1]);
    CountLevel(LoadedLevel(record, level_ed, kLevelFieldED), counts.Levels[2], counts.NoLevel[2]);
  });
}

namespace {

// The pairs seen so far, in a set of pairs (pairs/pair_set.h) whose entries
// are record numbers: no words are copied in. Two pairs of one hash are
// compared word by word, the earlier one read again from the file, so that
// a pair counts as a duplicate only when its words are the same. A
// 65,535-pair table then keeps half a megabyte of slots instead of several
// megabytes of copied words, which a look-up would wait on memory for.
struct SeenPairs {
  PairSet Pairs;                // the pairs seen, by record number
  RecordBlock Earlier;          // an earlier record of an equal hash, read again
  int32_t EarlierRecord = 0;    // which one Earlier holds, 0 for none: the copies of one pair read it once
  std::vector<uint8_t> Window;  // its field bytes, laid out as the record window holds them
  int16_t Unreadable = 0;       // the status of a failed reading again, 0 while none failed
};

// Room for the `records` pairs of a walk, which visits no more: the set
// never grows, so no record is read again but to compare it.
void ClearSeenPairs(SeenPairs& seen, size_t records) {
  ClearPairSet(seen.Pairs, records);
  seen.EarlierRecord = 0;
}

// The words of word field `index` in `window`, the bytes of a record as
// the record window holds them, the way LoadedFieldBytes finds them.
std::string_view WordIn(const WordTable& table, const std::vector<uint8_t>& window, int index) {
  if (index < 0 || index >= table.FieldCount) return {};
  const FieldDescriptor& field = table.Fields[index];
  if (field.FieldType != 'C' || size_t{field.Offset} + field.Length > window.size()) return {};
  return WithoutFillingBlanks(std::string_view(reinterpret_cast<const char*>(window.data()) + field.Offset, field.Length));
}

// The words of record `k`, read again. A read that fails is noted, and the
// walk ends with that failure: what the words are then counts for nothing.
PairWords EarlierWords(const WordTable& table, const WordFieldIndices& fields, int32_t k, SeenPairs& seen) {
  if (seen.EarlierRecord != k) {
    const int16_t read = ReadRecordBlock(table, k, 1, seen.Earlier);
    const std::string_view bytes = BlockRecordBytes(seen.Earlier, k);
    const int16_t status = read != 0 ? read : bytes.size() == table.RecordLength ? 0 : kShortRead;
    if (status != 0) {
      seen.Unreadable = status;
      seen.EarlierRecord = 0;
      return {};
    }
    seen.Window.assign(table.RecordBuffer.size(), 0);  // the byte after the record is 0, as in the window
    std::copy(bytes.begin() + 1, bytes.end(), reinterpret_cast<char*>(seen.Window.data()));
    seen.EarlierRecord = k;
  }
  return {WordIn(table, seen.Window, fields.Esperanto), WordIn(table, seen.Window, fields.German)};
}

// Notes the pair of record `k` (its words `words`); true when an earlier
// record holds the same words.
bool SeenBefore(const WordTable& table, const WordFieldIndices& fields, int32_t k, PairWords words,
                SeenPairs& seen) {
  const auto number = static_cast<uint32_t>(k);
  return AddToPairSet(seen.Pairs, words, PairWordsHash(words), number, [&](uint32_t earlier) {
           return EarlierWords(table, fields, static_cast<int32_t>(earlier), seen);
         }) != number;
}

}  // namespace

int CountPairsOfTable(const std::string& name, const char* subcommand, std::string& path, PairCounts& counts) {
  counts = PairCounts{};  // a table of no records is never visited
  WordFieldIndices fields{-1, -1, -1, -1};
  SeenPairs seen;
  bool started = false;
  const int refused = WalkTableForLooking(name, subcommand, path, [&](const WordTable& record, uint8_t flag) {
    if (!started) {
      fields = FindWordFields(record);
      ClearSeenPairs(seen, size_t(std::max<int32_t>(record.RecordCount, 0)));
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
    if (SeenBefore(record, fields, record.CurrentRecord, {esperanto, german}, seen)) ++counts.Duplicate;
  });
  if (refused == 0 && seen.Unreadable != 0) {
    ReportError("cannot read " + path + ": " + DescribeTableStatus(seen.Unreadable));
    return kExitFileError;
  }
  return refused;
}
