// Pairs of an import gathered into blocks of whole records, so that a
// list of thousands of pairs reaches the table in a few large writes
// instead of six small ones per pair. The records hold the bytes that
// StoreWordPair (shell/word_pairs.h) writes field by field.
//
// Each block goes in with AppendRecordBlock: the records with the
// end-of-file marker behind them in one write, then the header's count.
// A run killed at any moment thus leaves a table whose count states only
// records that are there whole.
#ifndef NELVAS_TOOL_PAIR_BLOCKS_H_
#define NELVAS_TOOL_PAIR_BLOCKS_H_

#include <cstdint>
#include <vector>

#include "table/word_table.h"
#include "tool/import_line.h"

// Pairs written at most in one block.
constexpr int kPairsPerBlock = 2048;

struct PairBlock {
  std::vector<uint8_t> Records;  // whole records of the table, deletion flag first
  std::vector<int> Lines;        // the list line that each record comes from
};

// Adds `pair` from list line `line` as a record of `table`: the words
// padded with blanks, the levels right-aligned, other fields blank, as a
// pair stored by the trainer reads; flagged "*" when `deleted`.
void AddPairToBlock(const WordTable& table, const ImportedPair& pair, int line, bool deleted, PairBlock& block);

// Appends the block's records to `table` and empties the block. Returns
// how many reached the table; TableStatus says why fewer, and
// `first_missing_line` names the line of the first pair missing (0 when none is).
int32_t WritePairBlock(WordTable& table, PairBlock& block, int& first_missing_line);

#endif  // NELVAS_TOOL_PAIR_BLOCKS_H_
