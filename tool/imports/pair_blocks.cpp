/*
 * Gathers records and their list lines in step, so that a short write can be traced to a line.
 */
#include "tool/imports/pair_blocks.h"

bool AddPairToBlock(const WordTable& table, const WordPairView& pair, int line, PairBlock& block) {
  if (AddWordPairViewToBlock(table, pair, block.Pairs) != StoreOutcome::kStored) return false;
  block.Lines.push_back(line);
  return true;
}

int16_t WritePairBlock(WordTable& table, PairBlock& block, int32_t& appended, int& first_missing_line) {
  const int16_t status = AppendWordPairs(table, block.Pairs, appended);
  // With 3 of 5 appended, Lines[3] belongs to the fourth pair, the first left out.
  first_missing_line = appended < static_cast<int32_t>(block.Lines.size()) ? block.Lines[size_t(appended)] : 0;
  block.Lines.clear();
  return status;
}
