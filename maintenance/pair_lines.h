// How the listing and the look-up show a word pair: the word asked first as
// a light grey bar with black letters, the expected answer below it in
// light grey on black, ten pairs to a page.
#ifndef NELVAS_MAINTENANCE_PAIR_LINES_H_
#define NELVAS_MAINTENANCE_PAIR_LINES_H_

constexpr int kPairsPerPage = 10;

// Writes the current record's pair as two lines at the cursor, each word
// exactly as stored, trailing blanks included, so the bar is as wide as
// its field. Leaves the colours at light grey on black.
void ShowPairLines(int direction);

#endif  // NELVAS_MAINTENANCE_PAIR_LINES_H_
