/*
 * Turns seconds from FileOps.Now into a local date, undoing struct tm's offsets: tm_year 124 and
 * tm_mon 0 become 2024 and 1.
 */
#include "seam/clock.h"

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
