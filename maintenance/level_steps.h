// Steps shared by the operations that list and move levels: reading a level
// digit, moving one word's count between levels and writing a level.
#ifndef NELVAS_MAINTENANCE_LEVEL_STEPS_H_
#define NELVAS_MAINTENANCE_LEVEL_STEPS_H_

// Discards the keys typed ahead and reads one key, without echo. Returns
// the level 0..9 of a digit key, -1 for any other key, a function key or
// the end of input.
int ReadLevelKey();

// One word leaves level `from` and joins level `to` in `direction`.
void ShiftLevelCount(int direction, int from, int to);

// Writes `level` into the current record's level field of `direction`,
// formatted by the field's width and decimals.
void WriteLevel(int direction, int level);

#endif  // NELVAS_MAINTENANCE_LEVEL_STEPS_H_
