// The pairs of a checked word list that a table holds already, found by
// their words in one walk over the table's records: import skips them
// unless --keep-duplicates.
#ifndef NELVAS_TOOL_IMPORTS_PAIRS_IN_TABLE_H_
#define NELVAS_TOOL_IMPORTS_PAIRS_IN_TABLE_H_

#include <cstdint>
#include <vector>

#include "table/word_table.h"
#include "tool/imports/word_list.h"

// Per pair of the list, into `held`: whether `table` holds the same words
// already. The table is read in blocks and its words looked at where they
// lie; a long table is walked in parts side by side, each marking what it
// finds on its own, and the marks are joined. Returns 0, or the status of
// a read that failed, with `failed` the first record it could not read:
// `held` is then not to be trusted, since the pairs of that part's later
// records are not known.
int16_t PairsInTable(const WordTable& table, const CheckedList& list, std::vector<bool>& held, int32_t& failed);

#endif  // NELVAS_TOOL_IMPORTS_PAIRS_IN_TABLE_H_
