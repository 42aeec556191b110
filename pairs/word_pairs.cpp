#include "pairs/word_pairs.h"

#include <sys/types.h>

#include <cmath>
#include <iterator>
#include <string>

#include "table/table_io.h"
#include "table/table_layout.h"

namespace {

constexpr size_t kPaddedBeyond = 80;
constexpr size_t kPaddingStep = 9;

// Takes back the record that StoreWordPair appended after one of its
// writes failed: the count goes back to `count_before` and the end-of-file
// marker is put right behind the last whole record, where the new record's
// flag may have overwritten it.
void TakeBackNewRecord(WordTable& table, int32_t count_before) {
  table.RecordCount = count_before;
  const off_t end = static_cast<off_t>(table.DataStart - 1) + static_cast<off_t>(count_before) * table.RecordLength;
  WriteBytesAt(table.TableFile, &kEndOfFileMarker, 1, end);
}

// Writes one field of the new record; false when the write failed. A table
// without the field (the trainer serves such tables) has nothing written
// there, and the pair is still stored.
bool PutPairField(WordTable& table, const char* field, const std::string& text) {
  PutText(table, field, text);
  return TableStatus == 0 || TableStatus == kNoSuchField;
}

// The fields of a new pair, in the order they are written.
constexpr const char* kPairFields[] = {kEsperantoField, kGermanField, kLevelFieldDE, kLevelFieldED};

// The text of field kPairFields[i] of a new pair, before it is cut to the field.
std::string PairFieldText(const WordTable& table, const NewWordPair& pair, size_t i) {
  switch (i) {
    case 0: return PaddedWord(pair.Esperanto);
    case 1: return PaddedWord(pair.German);
    case 2: return StoredLevelText(table, kLevelFieldDE, pair.LevelDE);
    default: return StoredLevelText(table, kLevelFieldED, pair.LevelED);
  }
}

// The bytes of field `field` in `record`; empty when the table lacks it.
std::string FieldBytes(const WordTable& table, const std::string& record, const char* field) {
  const int index = FindField(table, field);
  if (index < 0) return "";
  const FieldDescriptor& descriptor = table.Fields[index];
  if (1 + size_t{descriptor.Offset} + descriptor.Length > record.size()) return "";
  return record.substr(1 + size_t{descriptor.Offset}, descriptor.Length);
}

// Sets the deletion flag of the new last record; false when the write failed.
bool MarkNewRecordDeleted(WordTable& table) {
  const uint8_t flag = kDeletedFlag;
  const off_t position = static_cast<off_t>(table.DataStart - 1) +
                         static_cast<off_t>(table.RecordCount - 1) * table.RecordLength;
  TableStatus = WriteBytesAt(table.TableFile, &flag, 1, position);
  return TableStatus == 0;
}
}  // namespace

int DirectionOfKey(char key) { return key == 'D' ? kDirectionGermanToEsperanto : kDirectionEsperantoToGerman; }

const char* LevelField(int direction) {
  return direction == kDirectionGermanToEsperanto ? kLevelFieldDE : kLevelFieldED;
}

const char* AskedWordField(int direction) {
  return direction == kDirectionGermanToEsperanto ? kGermanField : kEsperantoField;
}

const char* AnswerWordField(int direction) {
  return direction == kDirectionGermanToEsperanto ? kEsperantoField : kGermanField;
}

int ReadLevelOf(const WordTable& table, const char* field) {
  // NaN stays when GetValue stores nothing (no such field, an empty field).
  FieldValue value{"", NAN, false};
  GetValue(table, field, value);
  if (!std::isfinite(value.Number) || std::fabs(value.Number) > 1e6) return -1;
  return static_cast<int>(std::round(value.Number));  // halves away from zero
}

void WriteLevelField(WordTable& table, const char* field, int level) { PutValue(table, field, LevelFieldValue(level)); }

FieldValue LevelFieldValue(int level) { return {std::to_string(level), static_cast<double>(level), false}; }

int FirstControlByte(std::string_view word) {
  for (const char c : word) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) return byte;
  }
  return -1;
}

std::string PaddedWord(std::string word) {
  do {
    word.append(kPaddingStep, ' ');
  } while (word.size() <= kPaddedBeyond);
  if (word.size() > kMaxText) word.resize(kMaxText);
  return word;
}

std::string StoredLevelText(const WordTable& table, const char* field, int level) {
  const int index = FindField(table, field);
  const size_t width = index < 0 ? 1 : table.Fields[index].Length;
  return std::string(width > 1 ? width - 1 : 0, ' ') + std::to_string(level);
}

StoreOutcome StoreWordPair(WordTable& table, const NewWordPair& pair) {
  if (WordTableFull(table)) return StoreOutcome::kTableFull;
  const int32_t count_before = table.RecordCount;
  const std::string record = WordPairRecord(table, pair);
  AppendRecord(table);
  bool stored = TableStatus == 0;
  // Field by field, as a pair entered in the trainer is stored: a write
  // that fails takes the new record back whole.
  for (size_t i = 0; stored && i < std::size(kPairFields); ++i) {
    stored = PutPairField(table, kPairFields[i], FieldBytes(table, record, kPairFields[i]));
  }
  stored = stored && (!pair.Deleted || MarkNewRecordDeleted(table));
  if (stored) {
    TableStatus = 0;
    return StoreOutcome::kStored;
  }
  const int16_t failure = TableStatus;
  // A failed append has already been taken back by the storage.
  if (table.RecordCount > count_before) TakeBackNewRecord(table, count_before);
  TableStatus = failure;
  return StoreOutcome::kWriteFailed;
}

std::string WordPairRecord(const WordTable& table, const NewWordPair& pair) {
  std::string record(table.RecordLength, static_cast<char>(kBlank));
  if (pair.Deleted && !record.empty()) record[0] = static_cast<char>(kDeletedFlag);
  for (size_t i = 0; i < std::size(kPairFields); ++i) {
    const int index = FindField(table, kPairFields[i]);
    if (index < 0) continue;
    const FieldDescriptor& descriptor = table.Fields[index];
    if (1 + size_t{descriptor.Offset} + descriptor.Length > record.size()) continue;
    // Cut to the field and filled with blanks, as PutText writes a text.
    std::string bytes = PairFieldText(table, pair, i).substr(0, descriptor.Length);
    bytes.resize(descriptor.Length, ' ');
    record.replace(1 + size_t{descriptor.Offset}, descriptor.Length, bytes);
  }
  return record;
}

StoreOutcome AddWordPairToBlock(const WordTable& table, const NewWordPair& pair, WordPairBlock& block) {
  if (WordTableFull(table, block.Count)) return StoreOutcome::kTableFull;
  block.Records += WordPairRecord(table, pair);
  block.Count += 1;
  return StoreOutcome::kStored;
}

int32_t AppendWordPairs(WordTable& table, WordPairBlock& block) {
  const auto* records = reinterpret_cast<const uint8_t*>(block.Records.data());
  const int32_t appended = AppendRecordBlock(table, records, block.Count);
  block.Records.clear();
  block.Count = 0;
  return appended;
}
