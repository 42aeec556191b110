/*
 * Works out from the last drill days and the word counts which levels are due, and words the
 * result. Drill days are gathered first, starting from NoDrillsYet with one NoteDrills per journal
 * run; FindDueLevels then picks and sorts, and DescribeDueLevels prints. Both of these need the
 * same `today`.
 */
#include "tool/reports/due_levels.h"

#include <algorithm>

namespace {

constexpr const char* kDirectionNames[3] = {"", "D->E (German to Esperanto)", "E->D (Esperanto to German)"};

bool MoreOverdue(const DueLevel& a, const DueLevel& b) {
  if (a.Direction != b.Direction) return a.Direction < b.Direction;
  // Never drilled is compared before Overdue, which for such a level holds just its interval and
  // would mix it in among the drilled ones.
  const bool a_never = a.LastDay == kNeverDrilled, b_never = b.LastDay == kNeverDrilled;
  if (a_never != b_never) return a_never;
  if (!a_never && a.Overdue != b.Overdue) return a.Overdue > b.Overdue;
  return a.Level < b.Level;
}

std::string Days(int64_t days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

std::string DueLine(const DueLevel& level, int64_t today) {
  std::string line = "  level " + std::to_string(level.Level) + ": " + std::to_string(level.Words) +
                     (level.Words == 1 ? " word" : " words") + ", ";
  if (level.LastDay == kNeverDrilled) return line + "never drilled\n";
  const int64_t ago = today - level.LastDay;
  return line + "last drilled " + DateOfDays(level.LastDay) + " (" + (ago == 0 ? "today" : Days(ago) + " ago") +
         "; due every " + Days(DrillInterval(level.Level)) + ")\n";
}

}  // namespace

// Needs a level of 1 or more, as a shift by -1 is undefined. Level 4 gives 1 << 3, 8 days.
int64_t DrillInterval(int level) { return int64_t{1} << (level - 1); }

LastDrills NoDrillsYet() {
  LastDrills last{};
  // The zeros from last{} would mean 1970-01-01, a real day, so the marker is filled in. Index 0
  // is no direction and stays unused.
  for (int d = 1; d <= 2; ++d) std::fill_n(last.Days[d], kCountedLevels, kNeverDrilled);
  return last;
}

void NoteDrills(const JournalEntry& run, LastDrills& last) {
  int64_t day = 0;
  // A run whose start gives no day is passed over.
  if (!JournalDay(run.Start, day)) return;
  for (int d = 1; d <= 2; ++d) {
    for (int k = 0; k < kCountedLevels; ++k) {
      // Taking the later day makes the order of the runs irrelevant; kNeverDrilled, the smallest
      // int64_t, gives way to any day.
      if (run.Directions[d].DrilledLevels & (1u << k)) last.Days[d][k] = std::max(last.Days[d][k], day);
    }
  }
}

std::vector<DueLevel> FindDueLevels(const LastDrills& drills, const PairCounts& counts, int64_t today) {
  const auto& last = drills.Days;
  std::vector<DueLevel> due;
  for (int d = 1; d <= 2; ++d) {
    // Level 0 holds the words not yet taken up: they are promoted, not drilled.
    for (int k = 1; k < kCountedLevels; ++k) {
      if (counts.Levels[d][k] == 0) continue;
      const int64_t interval = DrillInterval(k);
      // The marker is tested first, since subtracting it from `today` could overflow. Level 3 has
      // interval 4: drilled 3 days ago it is skipped, 4 days ago it is due with overdue 0, 6 days
      // ago with overdue 2.
      if (last[d][k] != kNeverDrilled && today - last[d][k] < interval) continue;
      const int64_t overdue = last[d][k] == kNeverDrilled ? interval : today - last[d][k] - interval;
      due.push_back({d, k, counts.Levels[d][k], last[d][k], overdue});
    }
  }
  std::sort(due.begin(), due.end(), MoreOverdue);
  return due;
}

std::string DescribeDueLevels(const std::vector<DueLevel>& due, int64_t today) {
  if (due.empty()) return "nothing is due\n";
  std::string text;
  for (int d = 1; d <= 2; ++d) {
    text += std::string(kDirectionNames[d]) + ":\n";
    bool any = false;
    for (const DueLevel& level : due) {
      if (level.Direction != d) continue;
      text += DueLine(level, today);
      any = true;
    }
    // Reached when only the other direction has due levels; with none in either, the function has
    // returned above.
    if (!any) text += "  nothing is due\n";
  }
  return text;
}
