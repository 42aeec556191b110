#include "tests/support/seam_rig.h"

#include <ctime>

namespace {

int64_t StoppedAt = 0;

int64_t StoppedClock() { return StoppedAt; }

}  // namespace

int64_t NoonOf(const CalendarDate& date) {
  std::tm local{};
  local.tm_year = date.Year - 1900;
  local.tm_mon = date.Month - 1;
  local.tm_mday = date.Day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&local));
}

void StopClockAt(const CalendarDate& date) {
  StoppedAt = NoonOf(date);
  FileOps.Now = StoppedClock;
}
