// Reading a table's reviews from its review log into its schedule, from a
// checkpoint where one holds (reviews/review_checkpoint.h).
//
// A learner's log only grows: each run appends its verdicts. So what every
// word remembered at the log's end is kept in the learner's cache folder
// ($XDG_CACHE_HOME/nelvas, else ~/.cache/nelvas; never beside the table,
// where git and the learner would see it), and the next reading takes it
// and reads only the lines after it. A checkpoint counts only while it
// surely is of the bytes the log still begins with:
// - the same log: the same device and inode, at least N bytes long;
// - the same bytes: the fingerprint of the log's first N bytes, taken anew
//   at each reading, is the one kept. An edit before N, a merge by git
//   (merge=union puts lines in the middle), a log cut short or another
//   file under the same name and inode change it. Only a log that is all
//   of those N bytes, still has the modification and change times it had
//   when the checkpoint was made, and had by then been left unchanged for
//   seconds, is taken by its times alone, as make and git take a file: the
//   kernel sets the change time at every write and no program can set it
//   back, and a write in the same tick of the clock as the one before is
//   what the seconds of waiting rule out (a checkpoint made sooner is made
//   anew, once the log has settled, by the next reading);
// - the same table: each table name of the log still judged as it was,
//   every pair of words of the table among those it holds (a pair added
//   since may have reviews before N), the same desired retention;
// - no review kept in it lies after the last day asked for (--on).
// Anything else reads the whole log, as without a checkpoint: the result is
// the same to the last bit either way. A checkpoint is written anew, crash-
// safely, once a megabyte or more of the log was read past the one used;
// one that cannot be written is passed over without a word.
#ifndef NELVAS_REVIEWS_SCHEDULE_READING_H_
#define NELVAS_REVIEWS_SCHEDULE_READING_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "reviews/checkpoint_files.h"
#include "reviews/review_log.h"
#include "reviews/word_schedule.h"

// How a table's reviews are read.
struct ScheduleReading {
  // Whether a line's table field (escaped, as the log holds it) names the
  // table: asked once for each name met, never two at a time.
  std::function<bool(std::string_view escaped_table)> IsOurTable;
  std::string Key;             // the log and the table, as the caller names them; empty: no checkpoint
  std::string CheckpointFolder;  // where checkpoints are kept (CheckpointFolder()); empty: none
  int64_t LastDay = INT64_MAX;   // reviews after this day are left out
  int Workers = 0;               // the workers reading side by side; 0: as many as there are cores
};

// What the reading found of the table.
struct ReviewTotals {
  long TableLines = 0;  // review lines of the table, of any words and day
  long Applied = 0;     // of them, those applied to a pair of the table
  bool FromCheckpoint = false;  // whether a checkpoint spared the reading of the log's first lines
};

// Applies the reviews of the table in the log at `path` up to `how.LastDay`
// to `schedule` (fresh from its pairs, before FinishSchedule). False when
// the log cannot be read, is refused or is foreign, as ScanReviews.
bool ReadScheduleReviews(const std::string& path, const ScheduleReading& how, WordSchedule& schedule,
                         ReviewTotals& totals, ReviewLogReading& reading, std::string& why_not);

#endif  // NELVAS_REVIEWS_SCHEDULE_READING_H_
