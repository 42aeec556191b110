#include "drills/due_words.h"

#include <algorithm>
#include <string>

#include "files/leftover_files.h"
#include "journal/journal_line.h"
#include "pairs/word_pairs.h"
#include "table/loaded_fields.h"
#include "table/record_blocks.h"
#include "reviews/review_log.h"
#include "reviews/schedule_reading.h"
#include "reviews/table_drills.h"
#include "reviews/word_schedule.h"
#include "shell/review_notes.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"

namespace {

// Where the words and levels of the run's table lie in its records, found
// once for a walk over all of them.
struct WordPlaces {
  int Esperanto = FieldIndex(TheTable, kEsperantoField);  // the field's index, -1 for none
  int German = FieldIndex(TheTable, kGermanField);        // the same
  int Levels[3] = {-1, OneDigitLevelPlace(TheTable, kLevelFieldDE),
                   OneDigitLevelPlace(TheTable, kLevelFieldED)};  // [direction]: the byte of a one-digit level, -1 for none
};

// A word of the loaded record where it lies, else as GetText gives it.
std::string_view StoredWord(int index, const char* name, std::string& scratch) {
  std::string_view bytes;
  if (LoadedFieldBytes(TheTable, index, 'C', bytes)) return bytes;
  scratch = GetText(TheTable, name);
  return scratch;
}

// A level of the loaded record where its digit lies, else as ReadLevel reads it.
int StoredLevel(const WordPlaces& places, int direction) {
  const int place = places.Levels[direction];
  if (place >= 0 && size_t(place) < TheTable.RecordBuffer.size() && TheTable.CurrentRecord <= TheTable.RecordCount) {
    if (const int level = LevelOfDigit(char(TheTable.RecordBuffer[size_t(place)])); level >= 0) return level;
  }
  return ReadLevel(direction);
}

// Every record of the run's table, its words and levels, read in blocks
// of records (one read per record would cost 65,535 system calls for a
// full table), each word looked at where it lies.
void ScheduleTheTable(WordSchedule& schedule) {
  const int32_t last = std::min<int32_t>(TheTable.RecordCount, kMaxWordRecords);
  schedule.Pairs.reserve(size_t(std::max<int32_t>(last, 0)));
  const WordPlaces places;
  std::string esperanto, german;  // a word read by name
  int32_t failed = 0;
  ForEachRecordInBlocks(TheTable, last, failed, [&](int32_t record, uint8_t) {
    AddScheduledPair(schedule, record, StoredWord(places.Esperanto, kEsperantoField, esperanto),
                     StoredWord(places.German, kGermanField, german),
                     StoredLevel(places, kDirectionGermanToEsperanto), StoredLevel(places, kDirectionEsperantoToGerman));
  });
}

// The journal's last drill of each level on the run's table, from a
// checkpoint in the learner's cache folder where one holds
// (reviews/table_drills.h); none when there is no journal, and those
// before the failure when it cannot be read whole (the estimate then holds
// the words of the other levels due).
LevelDrillDays DrillsOfTheTable() {
  TableDrillsReading how;
  how.IsOurTable = [](const std::string& table) { return table == ReviewNotes.Table; };
  how.Key = "nelvas journal\n" + FileBehind(kJournalFileName) + "\n" + ReviewNotes.Table;
  how.CheckpointFolder = CheckpointFolder();
  TableDrills found;
  std::string why_not;
  bool missing = false;
  ReadTableDrills(kJournalFileName, how, found, why_not, missing);
  return found.Drills;
}

// Applies the log's reviews of the run's table, from a checkpoint in the
// learner's cache folder where one holds (reviews/schedule_reading.h).
void ApplyTheLog(WordSchedule& schedule, int64_t today) {
  std::string table;
  AppendEscapedReviewText(table, ReviewNotes.Table);
  ScheduleReading how;
  how.IsOurTable = [&table](std::string_view escaped) { return escaped == table; };
  how.Key = "nelvas\n" + FileBehind(ReviewNotes.Path) + "\n" + table;
  how.CheckpointFolder = CheckpointFolder();
  how.LastDay = today;
  ReviewTotals totals;
  ReviewLogReading reading;
  std::string why_not;
  if (!ReadScheduleReviews(ReviewNotes.Path, how, schedule, totals, reading, why_not) && !reading.Missing) {
    ReviewNotes.ReadProblem = why_not;
  }
}

// Per pair, the directions asked on `today` (bit 1 << direction): those
// whose last review was on it. Read before FinishSchedule.
std::vector<uint8_t> DirectionsAskedOn(const WordSchedule& schedule, int64_t today) {
  std::vector<uint8_t> asked(schedule.Pairs.size(), 0);
  for (int32_t pair = 0; pair < int32_t(schedule.Pairs.size()); ++pair) {
    for (int direction = 1; direction <= 2; ++direction) {
      const ScheduledWord& word = WordOf(schedule, pair, direction);
      if (word.Source == MemorySource::kReviewed && word.Memory.LastDay == today) {
        asked[size_t(pair)] |= uint8_t(1u << direction);
      }
    }
  }
  return asked;
}

}  // namespace

std::vector<DueQuestion> ChooseDueWords(int most, int64_t today) {
  WordSchedule schedule;
  StartSchedule(schedule, DefaultMemoryModel(), TheTable.WordCodePage);
  ScheduleTheTable(schedule);
  ApplyTheLog(schedule, today);
  const std::vector<uint8_t> asked_today = DirectionsAskedOn(schedule, today);
  FinishSchedule(schedule, DrillsOfTheTable(), today);
  std::vector<DueQuestion> chosen, deferred;
  std::vector<uint8_t> chosen_pairs(schedule.Pairs.size(), 0);
  // Most overdue first, taken from a heap: the drill asks a few dozen of
  // what may be a hundred thousand words due, and sorting them all would
  // cost more than the rest of the choice.
  std::vector<DueWord> due = WordsDueUnsorted(schedule, today);
  const auto later = [](const DueWord& a, const DueWord& b) { return MoreOverdue(b, a); };
  std::make_heap(due.begin(), due.end(), later);
  while (!due.empty() && chosen.size() < size_t(most)) {
    std::pop_heap(due.begin(), due.end(), later);
    const DueWord word = due.back();
    due.pop_back();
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
