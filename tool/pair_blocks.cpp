#include "tool/pair_blocks.h"

#include <algorithm>
#include <string>

#include "shell/word_pairs.h"
#include "table/table_layout.h"

namespace {

// Puts `text` into field `name` of the record at `record`, cut to the
// field's width; the rest of the field keeps its blanks.
void PutIntoRecord(const WordTable& table, const char* name, const std::string& text, uint8_t* record) {
  const int index = FindField(table, name);
  if (index < 0) return;
  const FieldDescriptor& field = table.Fields[index];
  std::copy_n(text.begin(), std::min<size_t>(text.size(), field.Length), record + 1 + field.Offset);
}

}  // namespace

void AddPairToBlock(const WordTable& table, const ImportedPair& pair, int line, bool deleted, PairBlock& block) {
  const size_t length = table.RecordLength;
  block.Records.resize(block.Records.size() + length, kBlank);
  uint8_t* record = block.Records.data() + block.Records.size() - length;
  if (deleted && length > 0) record[0] = kDeletedFlag;
  // The bytes that StoreWordPair writes for the pair, field by field.
  PutIntoRecord(table, kEsperantoField, PaddedWord(pair.Esperanto), record);
  PutIntoRecord(table, kGermanField, PaddedWord(pair.German), record);
  PutIntoRecord(table, kLevelFieldDE, StoredLevelText(table, kLevelFieldDE, pair.LevelDE), record);
  PutIntoRecord(table, kLevelFieldED, StoredLevelText(table, kLevelFieldED, pair.LevelED), record);
  block.Lines.push_back(line);
}

int32_t WritePairBlock(WordTable& table, PairBlock& block, int& first_missing_line) {
  const auto gathered = static_cast<int32_t>(block.Lines.size());
  const int32_t appended = AppendRecordBlock(table, block.Records.data(), gathered);
  first_missing_line = appended < gathered ? block.Lines[static_cast<size_t>(appended)] : 0;
  block.Records.clear();
  block.Lines.clear();
  return appended;
}
