#include "tool/reports/pair_counts.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Notes the pair of record `k` (its words `words`, of hash `hash`); true
// when an earlier record holds the same words.
bool SeenBefore(const WordTable& table, const WordFieldIndices& fields, int32_t k, PairWords words, uint64_t hash,
                SeenPairs& seen) {
  const auto number = static_cast<uint32_t>(k);
  return AddToPairSet(seen.Pairs, words, hash, number, [&](uint32_t earlier) {
           return EarlierWords(table, fields, static_cast<int32_t>(earlier), seen);
         }) != number;
}

// What the walk over the table's blocks keeps from block to block: where
// each field lies in a record, found once, and the words and hashes of
// the block's records.
struct CountingWalk {
  WordFieldIndices Fields{-1, -1, -1, -1};  // the descriptors of the four fields
  FieldPlace Esperanto, German;             // where the word fields of type C lie
  int LevelDEAt = -1, LevelEDAt = -1;       // where a level field of one digit lies, -1 for any other
  bool WordsWithin = true;                  // false when a word field reaches past the record's bytes
  std::vector<PairWords> Words;             // the words of each record of the block
  std::vector<uint64_t> Hashes;             // and their hashes
};

void StartCountingWalk(const WordTable& table, CountingWalk& walk) {
  walk.Fields = FindWordFields(table);
  walk.Esperanto = PlaceInRecord(table, walk.Fields.Esperanto, 'C');
  walk.German = PlaceInRecord(table, walk.Fields.German, 'C');
  // A word field beyond the record's bytes reads the window's last byte:
  // such a table is counted record by record from the window.
  walk.WordsWithin =
      !ReachesPastRecord(table, walk.Fields.Esperanto, 'C') && !ReachesPastRecord(table, walk.Fields.German, 'C');
  const auto one_digit = [&](int index) {
    const FieldPlace place = PlaceInRecord(table, index, 'N');
    return place.Length == 1 ? place.At : -1;
  };
  walk.LevelDEAt = one_digit(walk.Fields.LevelDE);
  walk.LevelEDAt = one_digit(walk.Fields.LevelED);
}

// The level of record k in the level field at `at` (-1 for none of one
// digit), as LoadedLevel reads it: the digit where it lies, or the record
// loaded into `handle` and its field read in full.
int BlockLevel(WordTable& handle, const RecordBlock& block, int32_t k, std::string_view record, int at,
               const char* name) {
  if (at >= 0) {
    const char digit = record[size_t(at)];
    if (digit >= '0' && digit <= '9') return digit - '0';
  }
  LoadBlockRecord(handle, block, k);
  return ReadLevelOf(handle, name);
}

// The words of a record as a block holds it, where they lie.
PairWords WordsInRecord(const CountingWalk& walk, std::string_view record) {
  return {WithoutFillingBlanks(BytesAt(record, walk.Esperanto)), WithoutFillingBlanks(BytesAt(record, walk.German))};
}

// Counts the records of `block`, taken where they lie. Every record's slot
// of the set is fetched into the cache first, while the others are hashed,
// then looked at: the set of a large table outgrows the cache, and a
// look-up would else wait for memory every time.
void CountBlock(WordTable& handle, const RecordBlock& block, CountingWalk& walk, SeenPairs& seen,
                PairCounts& counts) {
  walk.Words.resize(size_t(block.Count));
  walk.Hashes.resize(size_t(block.Count));
  for (int32_t i = 0; i < block.Count; ++i) {
    walk.Words[size_t(i)] = WordsInRecord(walk, BlockRecordBytes(block, block.First + i));
    walk.Hashes[size_t(i)] = PairWordsHash(walk.Words[size_t(i)]);
    PrefetchPairSlot(seen.Pairs, walk.Hashes[size_t(i)]);
  }
  for (int32_t i = 0; i < block.Count; ++i) {
    const int32_t k = block.First + i;
    const std::string_view record = BlockRecordBytes(block, k);
    ++counts.Total;
    CountLevel(BlockLevel(handle, block, k, record, walk.LevelDEAt, kLevelFieldDE), counts.Levels[1],
               counts.NoLevel[1]);
    CountLevel(BlockLevel(handle, block, k, record, walk.LevelEDAt, kLevelFieldED), counts.Levels[2],
               counts.NoLevel[2]);
    const PairWords words = walk.Words[size_t(i)];
    if (words.Esperanto.empty() && words.German.empty()) ++counts.Blank;
    if (static_cast<uint8_t>(record[0]) == kDeletedFlag) ++counts.Deleted;
    if (SeenBefore(handle, walk.Fields, k, words, walk.Hashes[size_t(i)], seen)) ++counts.Duplicate;
  }
}

// Counts record k of `block` from the record window, where a word field
// reaches past the record's bytes.
void CountLoadedRecord(WordTable& handle, const RecordBlock& block, int32_t k, const WordFieldIndices& fields,
                       SeenPairs& seen, PairCounts& counts) {
  LoadBlockRecord(handle, block, k);
  ++counts.Total;
  CountLevel(LoadedLevel(handle, fields.LevelDE, kLevelFieldDE), counts.Levels[1], counts.NoLevel[1]);
  CountLevel(LoadedLevel(handle, fields.LevelED, kLevelFieldED), counts.Levels[2], counts.NoLevel[2]);
  std::string_view esperanto, german;
  if (LoadedFieldBytes(handle, fields.Esperanto, 'C', esperanto)) esperanto = WithoutFillingBlanks(esperanto);
  if (LoadedFieldBytes(handle, fields.German, 'C', german)) german = WithoutFillingBlanks(german);
  if (esperanto.empty() && german.empty()) ++counts.Blank;
  if (BlockRecordFlag(block, k) == kDeletedFlag) ++counts.Deleted;
  const PairWords words{esperanto, german};
  if (SeenBefore(handle, fields, k, words, PairWordsHash(words), seen)) ++counts.Duplicate;
}

}  // namespace

int CountPairsOfTable(const std::string& name, const char* subcommand, std::string& path, PairCounts& counts) {
  counts = PairCounts{};  // a table of no records is never visited
  CountingWalk walk;
  SeenPairs seen;
  bool started = false;
  const int refused = WalkTableBlocksForLooking(name, subcommand, path, [&](WordTable& handle, const RecordBlock& block) {
    if (!started) {
      StartCountingWalk(handle, walk);
      ClearSeenPairs(seen, size_t(std::max<int32_t>(handle.RecordCount, 0)));
      started = true;
    }
    if (walk.WordsWithin) {
      CountBlock(handle, block, walk, seen, counts);
      return;
    }
    for (int32_t k = block.First; k < block.First + block.Count; ++k) {
      CountLoadedRecord(handle, block, k, walk.Fields, seen, counts);
    }
  });
  if (refused == 0 && seen.Unreadable != 0) {
    ReportError("cannot read " + path + ": " + DescribeTableStatus(seen.Unreadable));
    return kExitFileError;
  }
  return refused;
}
