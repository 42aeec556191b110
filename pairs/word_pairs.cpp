#include "pairs/word_pairs.h"

#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "table/header_fields.h"
#include "table/table_io.h"
#include "table/table_layout.h"
#include "text/ascii_runs.h"
#include "text/code_pages.h"

namespace {

constexpr size_t kPaddedBeyond = 80;
constexpr size_t kPaddingStep = 9;

// The fields of a new pair, in the order of its record.
constexpr const char* kPairFields[] = {kEsperantoField, kGermanField, kLevelFieldDE, kLevelFieldED};

// The text of field kPairFields[i] of a new pair, before it is cut to the field.
std::string PairFieldText(const WordTable& table, const WordPairView& pair, size_t i) {
  switch (i) {
    case 0: return PaddedWord(std::string(pair.Esperanto));
    case 1: return PaddedWord(std::string(pair.German));
    case 2: return StoredLevelText(table, kLevelFieldDE, pair.LevelDE);
    default: return StoredLevelText(table, kLevelFieldED, pair.LevelED);
  }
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

namespace {

// The level of a level field of one digit, the way nearly every table holds
// it, read where it lies in the current record: every walk reads two
// levels per record. -1 for any other field or text, which the full
// reading then takes.
int OneDigitLevel(const WordTable& table, const char* field) {
  if (table.CurrentRecord > table.RecordCount) return -1;
  const int place = OneDigitLevelPlace(table, field);
  if (place < 0 || static_cast<size_t>(place) >= table.RecordBuffer.size()) return -1;
  return LevelOfDigit(static_cast<char>(table.RecordBuffer[place]));
}

}  // namespace

int OneDigitLevelPlace(const WordTable& table, const char* field) {
  const std::string_view name(field);
  for (int i = 0; i < table.FieldCount && i < kMaxFields; ++i) {
    const FieldDescriptor& descriptor = table.Fields[i];
    // The first field of the name, as FindField finds it.
    if (descriptor.Name.size() != name.size() || descriptor.Name[0] != name[0] || descriptor.Name != name) continue;
    return descriptor.FieldType == 'N' && descriptor.Length == 1 ? descriptor.Offset : -1;
  }
  return -1;
}

int ReadLevelOf(const WordTable& table, const char* field) {
  if (const int level = OneDigitLevel(table, field); level >= 0) return level;
  // NaN stays when GetValue stores nothing (no such field, an empty field).
  FieldValue value{"", NAN, false};
  GetValue(table, field, value);
  if (!std::isfinite(value.Number) || std::fabs(value.Number) > 1e6) return -1;
  return static_cast<int>(RoundHalfAwayFromZero(value.Number));
}

int64_t RoundHalfAwayFromZero(double number) {
  const auto whole = static_cast<int64_t>(number);  // toward zero
  // Exact: within 2^52 a double and its whole part differ by less than
  // one, and the difference of two such doubles is a double itself.
  const double rest = number - static_cast<double>(whole);
  if (rest >= 0.5) return whole + 1;
  if (rest <= -0.5) return whole - 1;
  return whole;
}

void WriteLevelField(WordTable& table, const char* field, int level) { PutValue(table, field, LevelFieldValue(level)); }

FieldValue LevelFieldValue(int level) { return {std::to_string(level), static_cast<double>(level), false}; }

int FirstControlByte(std::string_view word) {
  const size_t before = LengthBeforeControlByte(word);
  return before < word.size() ? static_cast<uint8_t>(word[before]) : -1;
}

std::string PaddedWord(std::string word) {
  do {
    word.append(kPaddingStep, ' ');
  } while (word.size() <= kPaddedBeyond);
  if (word.size() > kMaxText) word.resize(kMaxText);
  return word;
}

std::string_view WithoutFillingBlanks(std::string_view text) {
  // Eight blanks at a time: a word fills a few bytes of its field, blanks the rest.
  constexpr uint64_t kEightBlanks = 0x2020202020202020;
  size_t length = text.size();
  for (uint64_t eight = 0; length >= 8; length -= 8) {
    std::memcpy(&eight, text.data() + length - 8, 8);
    const uint64_t differs = eight ^ kEightBlanks;
    if (differs == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      // The last of the eight bytes is the highest: its blanks are the leading zero bytes of `differs`.
      return text.substr(0, length - size_t(std::countl_zero(differs)) / 8);
    }
    break;
  }
  while (length > 0 && text[length - 1] == ' ') --length;
  return text.substr(0, length);
}

std::string StoredLevelText(const WordTable& table, const char* field, int level) {
  const int index = FindField(table, field);
  const size_t width = index < 0 ? 1 : table.Fields[index].Length;
  return std::string(width > 1 ? width - 1 : 0, ' ') + std::to_string(level);
}

std::string GetWord(const WordTable& table, const char* field) {
  return StoredAsProgramForm(table.WordCodePage, GetText(table, field));
}

StoreOutcome StoreWordPair(WordTable& table, const NewWordPair& pair) {
  if (WordTableFull(table)) return StoreOutcome::kTableFull;
  const std::string record = WordPairRecord(table, pair);
  // One record appended as import appends its blocks: the pair reaches the
  // file whole before it is counted, and not at all when a write fails or
  // another program appended to the file meanwhile. The trainer's adding of
  // words reports through TableStatus, as the AppendRecord it stands in for.
  int32_t appended = 0;
  const int16_t status = AppendRecordBlock(table, reinterpret_cast<const uint8_t*>(record.data()), 1, appended);
  if (appended != 1) {
    TableStatus = status;
    return StoreOutcome::kWriteFailed;
  }
  // A word or level that the table has no field for is stored nowhere;
  // the learner is told so, as of any write that did not reach the file.
  for (const char* field : kPairFields) {
    if (WriteFailure == 0 && FindField(table, field) < 0) WriteFailure = kNoSuchField;
  }
  TableStatus = 0;
  return StoreOutcome::kStored;
}

namespace {

// Puts `text` into the field at `into` of `length` bytes: cut to the field
// and filled with blanks, as PutText writes a text.
void PutIntoRecord(char* into, size_t length, std::string_view text) {
  const size_t kept = std::min(text.size(), length);
  text.copy(into, kept);
  std::fill(into + kept, into + length, static_cast<char>(kBlank));
}

// Appends the record of `pair`, the bytes WordPairRecord gives, to `out`:
// field by field in place, since an import makes thousands of them.
void FindPairFields(const WordTable& table, int (&indices)[std::size(kPairFields)]) {
  for (size_t i = 0; i < std::size(kPairFields); ++i) indices[i] = FindField(table, kPairFields[i]);
}

// `indices` are the fields of kPairFields in `table`, as FindPairFields finds them.
void AppendWordPairRecord(const WordTable& table, const int (&indices)[std::size(kPairFields)],
                          const WordPairView& pair, std::string& out) {
  const size_t start = out.size();
  out.resize(start + table.RecordLength, static_cast<char>(kBlank));
  char* record = out.data() + start;
  if (pair.Deleted && table.RecordLength > 0) record[0] = static_cast<char>(kDeletedFlag);
  for (size_t i = 0; i < std::size(kPairFields); ++i) {
    const int index = indices[i];
    if (index < 0) continue;
    const FieldDescriptor& descriptor = table.Fields[index];
    const size_t start = FieldOffsetInRecord(descriptor);
    if (start + descriptor.Length > table.RecordLength) continue;
    char* field = record + start;
    const int level = i == 2 ? pair.LevelDE : pair.LevelED;
    if (i < 2) {
      // PaddedWord cuts a word to the longest text; the field cuts it further.
      const std::string_view word = i == 0 ? pair.Esperanto : pair.German;
      const std::string_view text = word.substr(0, kMaxText);
      const size_t kept = WholeLettersWithin(table.WordCodePage, text, descriptor.Length);
      PutIntoRecord(field, descriptor.Length, text.substr(0, kept));
    } else if (level >= 0 && level <= 9 && descriptor.Length > 0) {
      // One digit, right-aligned: what StoredLevelText gives for a level.
      std::fill(field, field + descriptor.Length - 1, static_cast<char>(kBlank));
      field[descriptor.Length - 1] = static_cast<char>('0' + level);
    } else {
      PutIntoRecord(field, descriptor.Length, PairFieldText(table, pair, i));
    }
  }
}

}  // namespace

std::string WordPairRecord(const WordTable& table, const NewWordPair& pair) {
  int indices[std::size(kPairFields)];
  FindPairFields(table, indices);
  std::string record;
  AppendWordPairRecord(table, indices, ViewOfPair(pair), record);
  return record;
}

StoreOutcome AddWordPairToBlock(const WordTable& table, const NewWordPair& pair, WordPairBlock& block) {
  return AddWordPairViewToBlock(table, ViewOfPair(pair), block);
}

StoreOutcome AddWordPairViewToBlock(const WordTable& table, const WordPairView& pair, WordPairBlock& block) {
  if (WordTableFull(table, block.Count)) return StoreOutcome::kTableFull;
  if (!block.FieldsFound) FindPairFields(table, block.FieldIndices);
  block.FieldsFound = true;
  AppendWordPairRecord(table, block.FieldIndices, pair, block.Records);
  block.Count += 1;
  return StoreOutcome::kStored;
}

int16_t AppendWordPairs(WordTable& table, WordPairBlock& block, int32_t& appended) {
  // The marker goes behind the records in their own buffer: the block is
  // then written as it stands, not copied first to make room for it.
  block.Records.push_back(static_cast<char>(kEndOfFileMarker));
  const auto* records = reinterpret_cast<const uint8_t*>(block.Records.data());
  const int16_t status = AppendMarkedRecordBlock(table, records, block.Count, appended);
  block.Records.clear();
  block.Count = 0;
  block.FieldsFound = false;  // the next block may be for another table
  return status;
}

int LevelAfterVerdict(int old_level, bool right) {
  if (right) return old_level < kLevels - 1 ? old_level + 1 : old_level;
  return old_level >= 2 ? old_level - 1 : old_level;
}
