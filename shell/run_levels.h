// The levels of the run's table, kept in step with the level counts of the
// run (shell/shell_state.h): reading and writing a level of TheTable's
// current record, moving a word between levels, counting a new pair.
#ifndef NELVAS_SHELL_RUN_LEVELS_H_
#define NELVAS_SHELL_RUN_LEVELS_H_

#include <vector>

#include "merge/pair_merge.h"  // PairState
#include "pairs/word_pairs.h"

// The word's level in `direction` for the current record of TheTable: the
// level field's number rounded to the nearest whole number, halves away
// from zero. -1 when the table has no such field, or it holds no value;
// callers count only levels 0 to 9.
int ReadLevel(int direction);
// Writes `level` into the current record's level field of `direction`,
// formatted by the field's width and decimals.
void WriteLevel(int direction, int level);
// One word leaves level `from` and joins level `to` in LevelCounts. A count
// at 0 stays at 0 and a count at 65535 stays there, so that counts out of
// step with the table (a write that failed earlier in the run) never wrap.
void ShiftLevelCount(int direction, int from, int to);
// Moves the current record from level `from` to `to` in `direction`: the
// counts first, then the level field, so that a failed write leaves the
// counts with the word on its new level.
void MoveToLevel(int direction, int from, int to);
// Fills LevelCounts and WordTotal from the open table in one pass, its
// records read in blocks (record by record from a block that cannot be
// read whole), and ends as a walk ends: EndOfTable set, the last record
// current. After a failed opening it reads nothing. At start-up, and again
// when the run takes a table that replaced its own (shell/table_replacement.h).
void CountLevels();
// The same from the pairs of the whole table, read already (a table the
// run took after a replacement), without reading a record again.
void CountLevelsOf(const std::vector<PairState>& pairs);
// Counts a pair added in this run: WordTotal and the pair's level in each
// direction in LevelCounts go up by one, each held at 65535.
void CountNewPair(const NewWordPair& pair);

#endif  // NELVAS_SHELL_RUN_LEVELS_H_
