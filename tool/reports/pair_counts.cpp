#include "tool/reports/pair_counts.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "pairs/word_pairs.h"
#include "table/record_blocks.h"
#include "tool/tables/byte_string_set.h"
#include "tool/tables/field_views.h"
#include "tool/tables/table_access.h"
#include "tool/tables/word_table_defaults.h"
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

// The pairs seen so far, by the hash of their words and their record
// number: no words are copied in. Two pairs of one hash are compared word
// by word, the earlier one read again from the file, so that a pair counts
// as a duplicate only when its words are the same. A 65,535-pair table
// then keeps 1 MB of slots instead of several megabytes of copied words,
// which a look-up would wait on memory for. The words of a pair found
// twice are kept, so that its further copies are known without reading.
struct SeenPairs {
  std::vector<uint64_t> Slots;  // 0 for an empty slot, else the hash's high half and the record number
  ByteStringSet Repeated;       // the keys of the pairs found twice
  RecordBlock Earlier;          // the earlier record of an equal hash, read again
  std::vector<uint8_t> Window;  // its field bytes, laid out as the record window holds them
  std::string EarlierKey;
  int16_t Unreadable = 0;       // the status of a failed reading again, 0 while none failed
};

// Room for the `records` pairs of a walk, which visits no more: at most
// half the slots are ever taken, so a look-up always ends.
void ClearSeenPairs(SeenPairs& seen, size_t records) {
  size_t slots = 16;
  while (slots < 2 * records) slots *= 2;
  seen.Slots.assign(slots, 0);
  ClearByteStringSet(seen.Repeated, 0);
}

// The words of word field `index` in `window`, the bytes of a record as
// the record window holds them, the way LoadedFieldBytes finds them.
std::string_view WordIn(const WordTable& table, const std::vector<uint8_t>& window, int index) {
  if (index < 0 || index >= table.FieldCount) return {};
  const FieldDescriptor& field = table.Fields[index];
  if (field.FieldType != 'C' || size_t{field.Offset} + field.Length > window.size()) return {};
  return WithoutFillingBlanks(std::string_view(reinterpret_cast<const char*>(window.data()) + field.Offset, field.Length));
}

// Whether record `k`, read again, holds the pair whose key is `key`.
bool EarlierPairIs(const WordTable& table, const WordFieldIndices& fields, int32_t k, std::string_view key,
                   SeenPairs& seen) {
  const int16_t read = ReadRecordBlock(table, k, 1, seen.Earlier);
  const std::string_view bytes = BlockRecordBytes(seen.Earlier, k);
  const int16_t status = read != 0 ? read : bytes.size() == table.RecordLength ? 0 : kShortRead;
  if (status != 0) {
    seen.Unreadable = status;
    return false;
  }
  seen.Window.assign(table.RecordBuffer.size(), 0);  // the byte after the record is 0, as in the window
  std::copy(bytes.begin() + 1, bytes.end(), reinterpret_cast<char*>(seen.Window.data()));
  WordPairKey(WordIn(table, seen.Window, fields.Esperanto), WordIn(table, seen.Window, fields.German), seen.EarlierKey);
  return seen.EarlierKey == key;
}

// Notes the pair of record `k` (its key `key`); true when an earlier
// record holds the same words.
bool SeenBefore(const WordTable& table, const WordFieldIndices& fields, int32_t k, std::string_view key,
                SeenPairs& seen) {
  const uint64_t hash = std::hash<std::string_view>{}(key);
  const uint64_t tag = hash & ~uint64_t{0xFFFFFFFF};
  const size_t mask = seen.Slots.size() - 1;
  for (size_t slot = size_t(hash) & mask;; slot = (slot + 1) & mask) {
    const uint64_t entry = seen.Slots[slot];
    if (entry == 0) {
      seen.Slots[slot] = tag | uint32_t(k);
      return false;
    }
    if ((entry & ~uint64_t{0xFFFFFFFF}) != tag) continue;
    if (ByteStringSetHoldsHashed(seen.Repeated, key, hash)) return true;
    if (EarlierPairIs(table, fields, int32_t(entry & 0xFFFFFFFF), key, seen)) {
      bool added = false;
      AddHashedToByteStringSet(seen.Repeated, key, hash, added);
      return true;
    }
  }
}

}  // namespace

int CountPairsOfTable(const std::string& name, const char* subcommand, std::string& path, PairCounts& counts) {
  counts = PairCounts{};  // a table of no records is never visited
  WordFieldIndices fields{-1, -1, -1, -1};
  SeenPairs seen;
  std::string key;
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
    WordPairKey(esperanto, german, key);
    if (SeenBefore(record, fields, record.CurrentRecord, key, seen)) ++counts.Duplicate;
  });
  if (refused == 0 && seen.Unreadable != 0) {
    ReportError("cannot read " + path + ": " + DescribeTableStatus(seen.Unreadable));
    return kExitFileError;
  }
  return refused;
}
