#include "tool/imports/pairs_in_table.h"

#include <algorithm>

#include "pairs/pair_set.h"
#include "pairs/word_pairs.h"
#include "table/record_blocks.h"
#include "tool/access/field_views.h"
#include "tool/work_in_parts.h"

namespace {

// The pairs of a list, found by their words (pairs/pair_set.h): the set
// holds their numbers, whose words stay in the list's buffer. A table of
// tens of thousands of records is then walked once without copying any of
// its words, which a set of the table's pairs would hold in megabytes.
struct ListedPairIndex {
  const CheckedList* List = nullptr;
  PairSet Pairs;                   // per words, the number of the first pair with them
  std::vector<uint32_t> SameNext;  // per pair: the number + 1 of another with the same words, 0 for none
};

// A word of the list as a record's word compares with it: without blanks
// at its end. The set asks for a pair's words at every hash and every
// comparison, and a list's word seldom ends in a blank: one look at its
// last byte spares the call that trims a field's filling.
std::string_view ComparedWord(std::string_view word) {
  return word.empty() || word.back() != ' ' ? word : WithoutFillingBlanks(word);
}

PairWords ComparedWordsOf(const CheckedList& list, const ListedPair& pair) {
  return {ComparedWord(EsperantoOf(list, pair)), ComparedWord(GermanOf(list, pair))};
}

// The words of the list's pair `number`, as the set asks for them.
struct ListedWords {
  const CheckedList& List;  // whose pairs the set's entries number
  PairWords operator()(uint32_t number) const { return ComparedWordsOf(List, List.Pairs[number]); }
};

ListedPairIndex IndexListedPairs(const CheckedList& list) {
  ListedPairIndex index;
  index.List = &list;
  const size_t count = list.Pairs.size();
  ClearPairSet(index.Pairs, count);
  index.SameNext.assign(count, 0);
  // Each pair is hashed some pairs before it is added, and its slot fetched
  // into the cache meanwhile; the words and hashes ahead wait in a ring,
  // not in a hash per pair of the list, whose memory would cost more to touch.
  constexpr size_t kFetchedAhead = 16;  // pairs, a power of two
  struct Ahead {
    PairWords Words;  // a pair's words as compared
    uint64_t Hash;    // and their hash
  };
  Ahead ahead[kFetchedAhead];
  const auto fetch = [&](size_t i) {
    Ahead& next = ahead[i % kFetchedAhead];
    next.Words = ComparedWordsOf(list, list.Pairs[i]);
    next.Hash = PairWordsHash(next.Words);
    PrefetchPairSlot(index.Pairs, next.Hash);
  };
  for (size_t i = 0; i < std::min(count, kFetchedAhead); ++i) fetch(i);
  const ListedWords words_of{list};
  for (size_t i = 0; i < count; ++i) {
    const Ahead pair = ahead[i % kFetchedAhead];
    if (i + kFetchedAhead < count) fetch(i + kFetchedAhead);
    const auto number = static_cast<uint32_t>(i);
    const uint32_t first = AddToPairSet(index.Pairs, pair.Words, pair.Hash, number, words_of);
    if (first != number) {
      index.SameNext[i] = index.SameNext[first];
      index.SameNext[first] = number + 1;
    }
  }
  return index;
}

// Marks the pairs of the list with `words` as held by the table.
void MarkHeld(const ListedPairIndex& index, PairWords words, uint64_t hash, std::vector<bool>& held) {
  const uint32_t first = FindInPairSet(index.Pairs, words, hash, ListedWords{*index.List});
  for (uint32_t entry = first == kNoPair ? 0 : first + 1; entry != 0 && !held[entry - 1];
       entry = index.SameNext[entry - 1]) {
    held[entry - 1] = true;
  }
}

// The descriptor of field `index` when it lies within a record of `table`,
// else none: the table was judged sound, so its word fields do.
const FieldDescriptor* FieldWithinRecord(const WordTable& table, int index) {
  if (index < 0 || index >= table.FieldCount) return nullptr;
  const FieldDescriptor& field = table.Fields[index];
  return size_t{1} + field.Offset + field.Length <= table.RecordLength ? &field : nullptr;
}

// The word that `field` holds in `record` (its flag byte first), without
// the blanks that fill it, where it lies: GetText's bytes without a copy.
std::string_view WordInRecord(std::string_view record, const FieldDescriptor* field) {
  if (field == nullptr) return {};
  return WithoutFillingBlanks(record.substr(size_t{1} + field->Offset, field->Length));
}

// What a walk over the table's blocks keeps from block to block.
struct TableWalk {
  const FieldDescriptor* Esperanto;
  const FieldDescriptor* German;
  std::vector<PairWords> Words;      // the words of each record of the block
  std::vector<uint64_t> Hashes;      // and their hashes
};

// Marks the pairs of the list that the records of `block` hold. Every
// record's slot is fetched into the cache first, while the others are
// hashed, then looked at: a list of tens of thousands of pairs outgrows
// the cache, and a look-up would else wait for memory every time.
void MarkHeldInBlock(const ListedPairIndex& index, const RecordBlock& block, TableWalk& walk, std::vector<bool>& held) {
  walk.Words.resize(size_t(block.Count));
  walk.Hashes.resize(size_t(block.Count));
  for (int32_t i = 0; i < block.Count; ++i) {
    const std::string_view record = BlockRecordBytes(block, block.First + i);
    walk.Words[size_t(i)] = {WordInRecord(record, walk.Esperanto), WordInRecord(record, walk.German)};
    walk.Hashes[size_t(i)] = PairWordsHash(walk.Words[size_t(i)]);
    PrefetchPairSlot(index.Pairs, walk.Hashes[size_t(i)]);
  }
  for (size_t i = 0; i < size_t(block.Count); ++i) MarkHeld(index, walk.Words[i], walk.Hashes[i], held);
}


// What the walk of one part of the table found.
struct PartFindings {
  std::vector<bool> Held;  // per pair of the list: whether the part's records hold it
  int16_t Status = 0;      // 0, or the status of the read that ended the walk
  int32_t Failed = 0;      // the first record of the block that could not be read
};

// Marks the pairs of the list that records [range.First, range.End) hold,
// from 1 (ReadRecordBlock touches nothing but its block, so parts read side
// by side). A read that fails ends the walk of the range with its status:
// the pairs of the records after it are not known.
void MarkHeldInRecords(const WordTable& table, const ListedPairIndex& index, PartRange range, TableWalk walk,
                       PartFindings& found) {
  const auto per_block = static_cast<int32_t>(std::max<size_t>(1, kRecordBlockBytes / table.RecordLength));
  const auto last = static_cast<int32_t>(range.End) - 1;
  RecordBlock block;
  for (auto first = static_cast<int32_t>(range.First); first <= last; first += per_block) {
    found.Status = ReadRecordBlock(table, first, std::min(per_block, last - first + 1), block);
    if (found.Status != 0) {
      found.Failed = first;
      return;
    }
    MarkHeldInBlock(index, block, walk, found.Held);
  }
}

// A part of the table to walk: fewer records would not pay for a thread.
constexpr size_t kLeastRecordsPerPart = 8192;

}  // namespace

int16_t PairsInTable(const WordTable& table, const CheckedList& list, std::vector<bool>& held, int32_t& failed) {
  held.assign(list.Pairs.size(), false);
  if (table.RecordCount <= 0 || list.Pairs.empty() || table.RecordLength == 0) return 0;
  const ListedPairIndex index = IndexListedPairs(list);
  const WordFieldIndices fields = FindWordFields(table);
  const TableWalk walk{FieldWithinRecord(table, fields.Esperanto), FieldWithinRecord(table, fields.German), {}, {}};
  const size_t records = size_t(table.RecordCount);
  const size_t parts = PartsFor(records, kLeastRecordsPerPart);
  std::vector<PartFindings> found(parts, PartFindings{std::vector<bool>(list.Pairs.size(), false)});
  RunParts(parts, [&](size_t part) {
    MarkHeldInRecords(table, index, NthPart(1, records + 1, parts, part), walk, found[part]);
  });
  for (const PartFindings& part : found) {
    if (part.Status != 0) {
      failed = part.Failed;
      return part.Status;
    }
    for (size_t i = 0; i < held.size(); ++i) held[i] = held[i] || part.Held[i];
  }
  return 0;
}

