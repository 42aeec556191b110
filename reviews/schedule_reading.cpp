#include "reviews/schedule_reading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "journal/journal_file.h"
#include "reviews/checkpoint_files.h"
#include "reviews/log_fingerprint.h"
#include "reviews/review_checkpoint.h"
#include "reviews/review_scan.h"
#include "seam/clock.h"
#include "seam/file_ops.h"

namespace {

// Closes the descriptor it holds when it goes.
struct OpenFile {
  int Descriptor;  // -1 for none
  ~OpenFile() {
    if (Descriptor >= 0) FileOps.Close(Descriptor);
  }
};

uint64_t RetentionBits(const WordSchedule& schedule) {
  uint64_t bits = 0;
  std::memcpy(&bits, &schedule.Model.DesiredRetention, sizeof bits);
  return bits;
}

// A log is settled once this many seconds passed since it was last
// changed: its times then tell any later change (the kernel sets its
// change time to the clock's at every write, and no later write falls in
// the same tick of the clock as the one before it).
constexpr int64_t kSettledAfterSeconds = 2;

int64_t Nanoseconds(const struct timespec& time) { return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec; }

// The log being read: what it is, and what was read of it.
struct LogRead {
  int File = -1;               // open for reading
  int64_t Size = 0;            // the bytes read, as large as the log was when opened
  uint64_t Device = 0;         // its device
  uint64_t Inode = 0;          // its inode
  int64_t Modified = 0;        // its modification time when opened, in nanoseconds
  int64_t Changed = 0;         // its change time when opened, in nanoseconds
  bool Settled = false;        // whether it had been left unchanged for kSettledAfterSeconds then
  bool TakenUnsettled = false;  // whether a checkpoint of an unsettled log was taken, whole
  int64_t From = 0;            // where the lines not taken from a checkpoint begin
  SegmentedFingerprint Prefix;  // of the bytes before From
  long TableLines = 0;         // review lines of the table
  int64_t LatestDay = kNoDay;  // the latest day of those
  bool LeftOut = false;        // whether one of them lay after the last day asked for
  std::map<std::string, bool, std::less<>> Names;  // the table names judged
};

// Whether the checkpoint `head` is of this log's first bytes and this table.
bool CheckpointHolds(const ReviewCheckpoint& head, const ScheduleReading& how, const WordSchedule& schedule,
                     const LogRead& log) {
  if (head.Key != how.Key || head.RetentionBits != RetentionBits(schedule) || head.Device != log.Device ||
      head.Inode != log.Inode || FingerprintedBytes(head.Prefix) == 0 ||
      int64_t(FingerprintedBytes(head.Prefix)) > log.Size ||
      (head.LatestDay != kNoDay && head.LatestDay > how.LastDay)) {
    return false;
  }
  for (const auto& [name, ours] : head.Names) {
    if (how.IsOurTable(name) != ours) return false;
  }
  // A log not changed since a checkpoint of all of it, made once it had
  // settled, is of the same bytes: its times are those kept.
  if (head.Settled && int64_t(FingerprintedBytes(head.Prefix)) == log.Size && head.Modified == log.Modified &&
      head.Changed == log.Changed) {
    return true;
  }
  SegmentedFingerprint prefix;
  return ExtendFingerprint(log.File, int64_t(FingerprintedBytes(head.Prefix)), how.Workers, prefix) &&
         SameSegments(prefix, head.Prefix);
}

// Takes the memories of the checkpoint of this log and table where one
// holds; the reading then goes on after it.
void TakeCheckpoint(const std::string& path, const ScheduleReading& how, WordSchedule& schedule, LogRead& log,
                    ReviewLogReading& reading) {
  CheckpointPieces pieces;
  ReviewCheckpoint head;
  if (!OpenCheckpointPieces(path, kReviewCheckpointMagic, pieces)) return;
  CheckpointReader in = ReadPiecesFrom(pieces, pieces.Start);
  if (!DecodeCheckpoint(in, head) || !CheckpointHolds(head, how, schedule, log)) return;
  const int64_t words_at = PlaceOf(pieces, in);
  if (!TakeCheckpointWords([&] { return ReadPiecesFrom(pieces, words_at); }, schedule)) return;
  log.From = int64_t(FingerprintedBytes(head.Prefix));
  log.TakenUnsettled = !head.Settled && log.From == log.Size;
  log.Prefix = head.Prefix;
  log.TableLines = head.TableLines;
  log.LatestDay = head.LatestDay;
  for (auto& [name, ours] : head.Names) log.Names.emplace(std::move(name), ours);
  reading = head.Reading;
}

// Applies the reviews of a window, keeping count of them.
void TakeWindow(const ReviewWindow& window, int64_t last_day, WordSchedule& schedule, LogRead& log) {
  for (const auto& list : window.Lists) {
    log.TableLines += long(list.size());
    for (const ScannedReview& review : list) {
      if (review.Day > last_day) log.LeftOut = true;
      if (log.LatestDay == kNoDay || review.Day > log.LatestDay) log.LatestDay = review.Day;
    }
  }
  ApplyReviewWindow(schedule, window, last_day);
}

// The reviews applied to the table's pairs: those of each distinct pair
// of words, counted once however many pairs hold them.
long AppliedReviews(const WordSchedule& schedule) {
  long applied = 0;
  for (const int32_t pair : schedule.FirstPairs) {
    for (int direction = 1; direction <= 2; ++direction) {
      const ScheduledWord& word = WordOf(schedule, pair, direction);
      if (word.Source == MemorySource::kReviewed) applied += long(word.Memory.Reviews);
    }
  }
  return applied;
}

// Writes the checkpoint of the whole log, when enough was read past the
// last one, or when the one taken was of all of it but made before the log
// had settled and it has settled since; quietly not, when it cannot be.
void WriteCheckpoint(const std::string& path, const ScheduleReading& how, const WordSchedule& schedule,
                     LogRead& log, const ReviewLogReading& reading) {
  const bool settled_since = log.TakenUnsettled && log.Settled;
  if (log.LeftOut || (log.Size - log.From < kCheckpointEvery && !settled_since) ||
      !EndsAfterWholeLine(log.File, log.Size) || !ExtendFingerprint(log.File, log.Size, how.Workers, log.Prefix)) {
    return;
  }
  ReviewCheckpoint head;
  head.Key = how.Key;
  head.RetentionBits = RetentionBits(schedule);
  head.Device = log.Device;
  head.Inode = log.Inode;
  head.Modified = log.Modified;
  head.Changed = log.Changed;
  head.Settled = log.Settled;
  head.Prefix = log.Prefix;
  head.Reading = reading;
  head.Reading.Missing = false;
  head.TableLines = log.TableLines;
  head.LatestDay = log.LatestDay;
  head.Names.assign(log.Names.begin(), log.Names.end());
  WriteCheckpointFile(how.CheckpointFolder, path, EncodeCheckpoint(head, schedule));
}

}  // namespace

bool ReadScheduleReviews(const std::string& path, const ScheduleReading& how, WordSchedule& schedule,
                         ReviewTotals& totals, ReviewLogReading& reading, std::string& why_not) {
  reading = ReviewLogReading{};
  totals = ReviewTotals{};
  OpenFile file{OpenLogForReading(path, kLongestReviewLog, why_not)};
  struct stat status {};
  if (file.Descriptor < 0 || FileOps.Stat(file.Descriptor, &status) != 0) {
    reading.Missing = file.Descriptor < 0 && errno == ENOENT;
    if (file.Descriptor >= 0) why_not = std::strerror(errno);
    return false;
  }
  LogRead log;
  log.File = file.Descriptor;
  log.Size = int64_t(status.st_size);
  log.Device = uint64_t(status.st_dev);
  log.Inode = uint64_t(status.st_ino);
  log.Modified = Nanoseconds(status.st_mtim);
  log.Changed = Nanoseconds(status.st_ctim);
  log.Settled = std::max(status.st_mtim.tv_sec, status.st_ctim.tv_sec) + kSettledAfterSeconds < SecondsNow();
  const bool keeps = !how.Key.empty() && !how.CheckpointFolder.empty();
  const std::string checkpoint = keeps ? CheckpointPath(how.CheckpointFolder, how.Key, "reviews") : "";
  if (keeps) TakeCheckpoint(checkpoint, how, schedule, log, reading);
  // The pairs are looked up by their words only for lines after the
  // checkpoint, or for every line without one.
  if (log.From < log.Size || !schedule.PairsLinked) IndexScheduledPairs(schedule);
  ReviewScan scan;
  scan.IsOurTable = [&](std::string_view name) {
    const auto known = log.Names.find(name);
    return known != log.Names.end() ? known->second : log.Names.emplace(name, how.IsOurTable(name)).first->second;
  };
  scan.Schedule = &schedule;
  scan.Workers = how.Workers;
  scan.From = log.From;
  const auto take = [&](const ReviewWindow& window) { TakeWindow(window, how.LastDay, schedule, log); };
  if (!ScanOpenReviews(log.File, log.Size, scan, take, reading, why_not)) return false;
  totals.TableLines = log.TableLines;
  totals.Applied = AppliedReviews(schedule);
  totals.FromCheckpoint = log.From > 0;
  if (keeps) WriteCheckpoint(checkpoint, how, schedule, log, reading);
  return true;
}
