// The clock, read through the seam like every file call: FileOps.Now gives
// the time, so that a test fixes the date a table, a header or a journal
// line carries.
#ifndef NELVAS_SEAM_CLOCK_H_
#define NELVAS_SEAM_CLOCK_H_

#include <cstdint>

// A calendar date.
struct CalendarDate {
  int Year;   // e.g. 2024
  int Month;  // 1 to 12
  int Day;    // 1 to 31
};

// Seconds since the epoch, by the seam's clock (FileOps.Now).
int64_t SecondsNow();
// The local calendar date of `seconds` since the epoch.
CalendarDate LocalDateOf(int64_t seconds);
// Today's local date by the seam's clock.
CalendarDate TodaysDate();

// Waits `milliseconds` (a short wait for another program to finish a file,
// never for the learner).
void PauseMilliseconds(int milliseconds);

#endif  // NELVAS_SEAM_CLOCK_H_
