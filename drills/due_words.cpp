#include "drills/due_words.h"

#include <string>

#include "journal/journal_line.h"
#include "pairs/word_pairs.h"
#include "reviews/journal_drills.h"
#include "reviews/review_log.h"
#include "reviews/review_scan.h"
#include "reviews/word_schedule.h"
#include "shell/review_notes.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"

namespace {

// Every record of the run's table, its words and levels.
void ScheduleTheTable(WordSchedule& schedule) {
  schedule.Pairs.reserve(size_t(std::max<int32_t>(TheTable.RecordCount, 0)));
  ForEachRecord(TheTable, [&](int32_t record) {
    if (record > kMaxWordRecords) return false;
    AddScheduledPair(schedule, record, GetText(TheTable, kEsperantoField), GetText(TheTable, kGermanField),
                     ReadLevel(kDirectionGermanToEsperanto), ReadLevel(kDirectionEsperantoToGerman));
    return true;
  });
}

// The journal's last drill of each level on the run's table; none when
// there is no journal or it cannot be read (the estimate then holds each
// word due).
LevelDrillDays DrillsOfTheTable() {
  LevelDrillDays drills = NoLevelDrills();
  std::string why_not;
  bool missing = false;
  const auto on_table = [](const std::string& table) { return table == ReviewNotes.Table; };
  ReadLevelDrillDays(kJournalFileName, on_table, drills, why_not, missing);
  return drills;
}

// Applies the log's reviews of the run's table; per pair, the directions
// asked on `today` (bit 1 << direction).
std::vector<uint8_t> ApplyTheLog(WordSchedule& schedule, int64_t today) {
  std::vector<uint8_t> asked_today(schedule.Pairs.size(), 0);
  std::string table;
  AppendEscapedReviewText(table, ReviewNotes.Table);
  ReviewScan scan;
  scan.IsOurTable = [&table](std::string_view escaped) { return escaped == table; };
  scan.Schedule = &schedule;
  const auto apply = [&](const ReviewWindow& window) {
    ApplyReviewWindow(schedule, window, today);
    for (const auto& list : window.Lists) {
      for (const ScannedReview& review : list) {
        if (review.Pair >= 0 && review.Day == today) asked_today[size_t(review.Pair)] |= uint8_t(1u << review.Direction);
      }
    }
  };
  ReviewLogReading reading;
  std::string why_not;
  if (!ScanReviews(ReviewNotes.Path, scan, apply, reading, why_not) && !reading.Missing) {
    ReviewNotes.ReadProblem = why_not;
  }
  return asked_today;
}

}  // namespace

std::vector<DueQuestion> ChooseDueWords(int most, int64_t today) {
  WordSchedule schedule;
  StartSchedule(schedule, DefaultMemoryModel(), TheTable.WordCodePage);
  ScheduleTheTable(schedule);
  const std::vector<uint8_t> asked_today = ApplyTheLog(schedule, today);
  FinishSchedule(schedule, DrillsOfTheTable(), today);
  std::vector<DueQuestion> chosen, deferred;
  std::vector<uint8_t> chosen_pairs(schedule.Pairs.size(), 0);
  for (const DueWord& word : WordsDueBy(schedule, today)) {
    const size_t pair = size_t(word.Pair);
    const DueQuestion question{uint16_t(schedule.Pairs[pair].Record), word.Direction};
    const uint8_t other = uint8_t(1u << (3 - word.Direction));
    if (chosen_pairs[pair] != 0 || (asked_today[pair] & other) != 0) {
      deferred.push_back(question);
    } else {
      chosen_pairs[pair] = 1;
      chosen.push_back(question);
    }
  }
  if (chosen.empty()) chosen = deferred;  // nothing else is due
  if (chosen.size() > size_t(most)) chosen.resize(size_t(most));
  return chosen;
}
