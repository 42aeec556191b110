// The warning that a change did not reach the table file. A failed write
// (a full disk, a file that became unwritable) is remembered by the storage
// in WriteFailure; from then on every menu names it on its last row, so the
// learner knows that the changes of this run may be lost.
#ifndef NELVAS_TRAINER_WRITE_WARNING_H_
#define NELVAS_TRAINER_WRITE_WARNING_H_

#include <string>

// The one-line warning for the failure in WriteFailure.
std::string WriteWarningText();
// Writes the warning on row 25 of the full-screen window, set apart in black
// on light grey, when a write has failed. The cursor stays where it was and
// the colours are 7 on 0 again.
void ShowWriteWarning();

#endif  // NELVAS_TRAINER_WRITE_WARNING_H_
