#include "reviews/journal_drills.h"

#include <algorithm>
#include <cerrno>

#include "journal/journal_file.h"
#include "journal/log_lines.h"
#include "seam/file_ops.h"

namespace {

// The longest journal line: two time stamps, a table name of at most
// PATH_MAX bytes, each escaped into two, and 26 numbers.
constexpr LogLimits kJournalLimits{kLongestJournal, 2 * 4096 + 1024, "64 MiB"};

}  // namespace

void NoteLevelDrills(const JournalEntry& run, LevelDrillDays& drills) {
  int64_t day = 0;
  if (!JournalDay(run.Start, day)) return;
  for (int d = 1; d <= 2; ++d) {
    for (int level = 0; level < kScheduleLevels; ++level) {
      if ((run.Directions[d].DrilledLevels & (1u << level)) == 0) continue;
      int64_t& last = drills.Days[d][level];
      last = last == kNoDay ? day : std::max(last, day);
    }
  }
}

bool ReadLevelDrillDays(const std::string& path, const std::function<bool(const std::string&)>& on_table,
                        LevelDrillDays& drills, std::string& why_not, bool& missing) {
  const int file = OpenJournalForReading(path, why_not);
  missing = file < 0 && errno == ENOENT;
  if (file < 0) return false;
  JournalEntry run;
  const bool read = ReadLogLines(file, kJournalLimits, why_not, [&](long, std::string_view text, bool too_long) {
    if (!too_long && ParseJournalLine(text, run) && on_table(run.Table)) NoteLevelDrills(run, drills);
    return true;
  });
  FileOps.Close(file);
  return read;
}
