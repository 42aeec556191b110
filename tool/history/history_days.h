// The journal's runs on one table gathered per day, for history's chart and
// picture.
#ifndef NELVAS_TOOL_HISTORY_HISTORY_DAYS_H_
#define NELVAS_TOOL_HISTORY_HISTORY_DAYS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "journal/journal_line.h"

constexpr int kLevelBands = 3;  // levels 1-3, 4-6 and 7-9
constexpr const char* kBandNames[kLevelBands] = {"1-3", "4-6", "7-9"};

// One day of the history.
struct HistoryDay {
  int64_t Day = 0;                     // days since 1970-01-01
  uint32_t Bands[3][kLevelBands] = {};  // [direction][band]: words at the end of the day's last run
  // The answers judged right and wrong that day, per direction: the sum of
  // the day's runs, each below 2^32, so 64 bits hold any journal's day.
  uint64_t Right[3] = {};
  uint64_t Wrong[3] = {};
  // When the run whose words Bands holds ended (JournalInstant), to find
  // the day's last run by time; INT64_MIN while only runs without a
  // readable end were seen.
  int64_t LastEnd = INT64_MIN;
};

// The days on which runs began, in order of the day; the words per band
// come from the day's last run by time: the one that ended last. The
// journal's line order does not tell it, since a git merge of two
// machines' journals (merge=union) puts the other machine's lines after
// ours; among runs that ended at one moment, the later line counts.
std::vector<HistoryDay> GatherHistoryDays(const std::vector<JournalEntry>& entries);

#endif  // NELVAS_TOOL_HISTORY_HISTORY_DAYS_H_
