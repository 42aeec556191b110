/*
 * Folds the entries into a map keyed by start day, whose order the result takes: answers add up,
 * band counts are replaced.
 */
#include "tool/history/history_days.h"

#include <climits>
#include <map>

std::vector<HistoryDay> GatherHistoryDays(const std::vector<JournalEntry>& entries) {
  std::map<int64_t, HistoryDay> days;
  for (const JournalEntry& entry : entries) {
    int64_t day = 0;
    if (!JournalDay(entry.Start, day)) continue;
    HistoryDay& history = days[day];
    history.Day = day;
    int64_t end = INT64_MIN;
    JournalInstant(entry.End, end);
    // Equality counts as later, so of runs ending at 100, 100 and 90 the second one's bands stay.
    const bool later = end >= history.LastEnd;
    if (later) history.LastEnd = end;
    for (int d = 1; d <= 2; ++d) {
      const JournalDirection& direction = entry.Directions[d];
      history.Right[d] += direction.Right;
      history.Wrong[d] += direction.Wrong;
      for (int band = 0; later && band < kLevelBands; ++band) {
        // Band 1 starts at level 4 and sums Counts[4] to Counts[6]; Counts[0] enters no band.
        const int first = 1 + 3 * band;
        history.Bands[d][band] =
            direction.Counts[first] + direction.Counts[first + 1] + direction.Counts[first + 2];
      }
    }
  }
  std::vector<HistoryDay> ordered;
  for (const auto& [day, history] : days) ordered.push_back(history);
  return ordered;
}
