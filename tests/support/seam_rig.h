// The file-services seam as the tests set it: a stopped clock, and file
// services that count their calls and make a chosen one fail.
#ifndef NELVAS_TESTS_SUPPORT_SEAM_RIG_H_
#define NELVAS_TESTS_SUPPORT_SEAM_RIG_H_

#include <cstdint>

#include "seam/clock.h"
#include "seam/file_ops.h"

// Seconds since the epoch at noon, local time, of `date`.
int64_t NoonOf(const CalendarDate& date);
// Stops the seam's clock (FileOps.Now) at noon of `date`, until FileOps is
// set again.
void StopClockAt(const CalendarDate& date);

#endif  // NELVAS_TESTS_SUPPORT_SEAM_RIG_H_
