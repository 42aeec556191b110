#include "tool/imports/pair_blocks.h"

bool AddPairToBlock(const WordTable& table, const WordPairView& pair, int line, PairBlock& block) {
  if (AddWordPairViewToBlock(table, pair, block.Pairs) != StoreOutcome::kStored) return false;
  block.Lines.push_back(line);
  return true;
}

int32_t WritePairBlock(WordTable& table, PairBlock& block, int& first_missing_line) {
  const int32_t appended = AppendWordPairs(table, block.Pairs);
  first_missing_line = appended < static_cast<int32_t>(block.Lines.size()) ? block.Lines[size_t(appended)] : 0;
  block.Lines.clear();
  return appended;
}
