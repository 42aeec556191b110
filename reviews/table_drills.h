// The drills of one table as the session journal tells them (due's level
// view, and the estimate of the words the review log does not know), read
// from a checkpoint where one holds (reviews/journal_checkpoint.h).
//
// A journal only grows: each run of the trainer appends its line. Ten
// years of runs are twenty thousand lines of 29 fields, and reading every
// field again costs more than reading the table. So what the lines told is
// kept in the learner's cache folder, as the review log's memories are
// (reviews/schedule_reading.h), and counts only while it surely is of the
// bytes the journal still begins with: the same device and inode, at least
// as long, the fingerprint of its first N bytes taken anew and the same,
// every table name judged as it was, and no run in it after the last day
// asked for. Anything else reads the whole journal: the drills, the runs
// and the lines told to be no journal lines are the same either way.
#ifndef NELVAS_REVIEWS_TABLE_DRILLS_H_
#define NELVAS_REVIEWS_TABLE_DRILLS_H_

#include <cstdint>
#include <functional>
#include <string>

#include "reviews/word_schedule.h"

// The longest line the trainer writes: two time stamps, a table name of at
// most PATH_MAX bytes, each escaped into two, and 26 numbers. A longer line
// is damaged and not split into its fields.
constexpr size_t kLongestJournalLine = 2 * 4096 + 1024;

// How the journal is read for one table.
struct TableDrillsReading {
  // Whether a run's table, as the journal names it, is the table: asked
  // once for each name met.
  std::function<bool(const std::string& table)> IsOurTable;
  // Told, in order, the number of each line that is no journal line (nor
  // the header), one longer than kLongestJournalLine among them; an empty
  // last line is no damage.
  std::function<void(long line)> NoJournalLine;
  std::string Key;               // the journal and the table, as the caller names them; empty: no checkpoint
  std::string CheckpointFolder;  // where checkpoints are kept (CheckpointFolder()); empty: none
  int64_t LastDay = INT64_MAX;   // drills of runs begun after this day are left out
};

// What the journal told of the table.
struct TableDrills {
  LevelDrillDays Drills = NoLevelDrills();  // per direction and level the day a run last drilled it
  long Runs = 0;                            // runs on the table, of any day
  bool FromCheckpoint = false;              // whether a checkpoint spared the reading of the first lines
};

// Reads the journal at `path` for the table. False when it cannot be read
// or is refused (journal/journal_file.h): `why_not` says why in words,
// `missing` whether nothing stands at its name, and `found` holds what the
// lines before a failed read told.
bool ReadTableDrills(const std::string& path, const TableDrillsReading& how, TableDrills& found, std::string& why_not,
                     bool& missing);

#endif  // NELVAS_REVIEWS_TABLE_DRILLS_H_
