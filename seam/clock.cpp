/*
 * Turns the seam's seconds into local calendar dates, and sleeps short waits out in full even when
 * signals interrupt them.
 */
#include "seam/clock.h"

#include <cerrno>
#include <ctime>

#include "seam/file_ops.h"

int64_t SecondsNow() { return FileOps.Now(); }

CalendarDate LocalDateOf(int64_t seconds) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&when, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

CalendarDate TodaysDate() { return LocalDateOf(SecondsNow()); }

void PauseMilliseconds(int milliseconds) {
  timespec rest{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // nanosleep leaves the unslept time in rest, so each retry waits only for the remainder.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}
