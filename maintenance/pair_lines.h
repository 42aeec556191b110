// How the listing and the look-up show a word pair: the word asked first as
// a light grey bar with black letters, the expected answer below it in
// light grey on black, ten pairs to a page.
#ifndef NELVAS_MAINTENANCE_PAIR_LINES_H_
#define NELVAS_MAINTENANCE_PAIR_LINES_H_

constexpr int kPairsPerPage = 10;

// The field that `direction` asks first: "F2" (German) for direction 1,
// "F1" (Esperanto) for direction 2.
const char* FirstWordField(int direction);
// The field that holds the answer in `direction`.
const char* SecondWordField(int direction);

// Writes the current record's pair as two lines at the cursor, each word
// exactly as stored, trailing blanks included, so the bar is as wide as
// its field. Leaves the colours at light grey on black.
void ShowPairLines(int direction);

#endif  // NELVAS_MAINTENANCE_PAIR_LINES_H_
