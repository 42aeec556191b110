// Pairs of an import gathered into blocks of whole records, so that a
// list of thousands of pairs reaches the table in a few large writes
// instead of six small ones per pair: the word-pair module's block
// (pairs/word_pairs.h), with the list line of each pair for the reports.
#ifndef NELVAS_TOOL_IMPORTS_PAIR_BLOCKS_H_
#define NELVAS_TOOL_IMPORTS_PAIR_BLOCKS_H_

#include <cstdint>
#include <vector>

#include "pairs/word_pairs.h"
#include "table/word_table.h"

// Pairs written at most in one block.
constexpr int kPairsPerBlock = 2048;

struct PairBlock {
  WordPairBlock Pairs;     // the records of the pairs
  std::vector<int> Lines;  // the list line that each record comes from
};

// Adds `pair` from list line `line` as a record of `table`, the bytes
// StoreWordPair writes for it. False, with nothing added, when the table
// and the block hold as many records as a word table may.
bool AddPairToBlock(const WordTable& table, const WordPairView& pair, int line, PairBlock& block);

// Appends the block's records to `table` and empties the block. Returns 0,
// or the status of the failure that left pairs out; `appended` tells how
// many reached the table, and `first_missing_line` names the line of the
// first pair missing (0 when none is).
int16_t WritePairBlock(WordTable& table, PairBlock& block, int32_t& appended, int& first_missing_line);

#endif  // NELVAS_TOOL_IMPORTS_PAIR_BLOCKS_H_
