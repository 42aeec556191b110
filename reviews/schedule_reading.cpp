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

#include "files/file_replace.h"
#include "journal/journal_file.h"
#include "reviews/log_fingerprint.h"
#include "reviews/review_checkpoint.h"
#include "reviews/review_scan.h"
#include "seam/file_ops.h"

namespace {

// A checkpoint holds a table's memories, bounded by its pairs: one this
// large is no checkpoint of ours.
constexpr int64_t kLargestCheckpoint = int64_t{1} << 30;
constexpr size_t kFingerprintChunk = size_t{1} << 18;  // read a quarter megabyte at a time: it stays in the cache

// Closes the descriptor it holds when it goes.
struct OpenFile {
  int Descriptor;  // -1 for none
  ~OpenFile() {
    if (Descriptor >= 0) FileOps.Close(Descriptor);
  }
};

// The checkpoint's file for `key`: named by the key's hash, which the
// checkpoint holds whole beside it.
std::string CheckpointPath(const std::string& folder, const std::string& key) {
  static constexpr char kHex[] = "0123456789abcdef";
  uint64_t hash = std::hash<std::string>{}(key);
  std::string name(16, '0');
  for (int n = 15; n >= 0; --n, hash >>= 4) name[size_t(n)] = kHex[hash & 15];
  return folder + "/" + name + ".reviews";
}

// Takes the bytes [from, to) of `file` into `fingerprint`.
bool FingerprintBytes(int file, int64_t from, int64_t to, LogFingerprint& fingerprint) {
  std::string chunk(kFingerprintChunk, '\0');
  for (int64_t at = from; at < to;) {
    const ssize_t got = FileOps.ReadAt(file, chunk.data(), size_t(std::min<int64_t>(to - at, int64_t(chunk.size()))),
                                       off_t(at));
    if (got <= 0) return false;
    TakeIntoFingerprint(fingerprint, std::string_view(chunk.data(), size_t(got)));
    at += got;
  }
  return true;
}

// Takes the log's bytes from where `prefix` ends to `to` into it, the
// whole segments among them side by side on the cores there are.
bool ExtendFingerprint(int file, int64_t to, int workers, SegmentedFingerprint& prefix) {
  int64_t at = int64_t(FingerprintedBytes(prefix));
  if (prefix.Last.Length != 0) {  // the rest of the segment begun
    const int64_t end = std::min<int64_t>(to, at + int64_t(kFingerprintSegment - prefix.Last.Length));
    if (!FingerprintBytes(file, at, end, prefix.Last)) return false;
    at = end;
    if (prefix.Last.Length == kFingerprintSegment) {
      prefix.Whole.push_back(prefix.Last);
      prefix.Last = StartFingerprint();
    }
  }
  const size_t first = prefix.Whole.size();
  const size_t whole = size_t(std::max<int64_t>(0, to - at) / int64_t(kFingerprintSegment));
  prefix.Whole.resize(first + whole, StartFingerprint());
  std::atomic<bool> failed{false};
  const auto take_every = [&](size_t start, size_t step) {
    for (size_t n = start; n < whole; n += step) {
      const int64_t from = at + int64_t(n * kFingerprintSegment);
      if (!FingerprintBytes(file, from, from + int64_t(kFingerprintSegment), prefix.Whole[first + n])) failed = true;
    }
  };
  const size_t threads = std::min<size_t>(size_t(ReviewWorkers(workers)), std::max<size_t>(whole, 1));
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(take_every, t, threads);
  take_every(0, threads);
  for (std::thread& helper : helpers) helper.join();
  at += int64_t(whole * kFingerprintSegment);
  return !failed && FingerprintBytes(file, at, to, prefix.Last);
}

// The whole of the file at `path`, a regular file not too large; false
// when there is none.
bool ReadSmallFile(const std::string& path, std::string& bytes) {
  OpenFile file{FileOps.Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  struct stat status {};
  if (file.Descriptor < 0 || FileOps.Stat(file.Descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size > kLargestCheckpoint) {
    return false;
  }
  bytes.resize(size_t(status.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = FileOps.ReadAt(file.Descriptor, bytes.data() + done, bytes.size() - done, off_t(done));
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}

uint64_t RetentionBits(const WordSchedule& schedule) {
  uint64_t bits = 0;
  std::memcpy(&bits, &schedule.Model.DesiredRetention, sizeof bits);
  return bits;
}

// The log being read: what it is, and what was read of it.
struct LogRead {
  int File = -1;               // open for reading
  int64_t Size = 0;            // the bytes read, as large as the log was when opened
  uint64_t Device = 0;         // its device
  uint64_t Inode = 0;          // its inode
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
  SegmentedFingerprint prefix;
  return ExtendFingerprint(log.File, int64_t(FingerprintedBytes(head.Prefix)), how.Workers, prefix) &&
         SameSegments(prefix, head.Prefix);
}

// Takes the memories of the checkpoint of this log and table where one
// holds; the reading then goes on after it.
void TakeCheckpoint(const std::string& path, const ScheduleReading& how, WordSchedule& schedule, LogRead& log,
                    ReviewLogReading& reading) {
  std::string bytes;
  ReviewCheckpoint head;
  std::string_view words;
  if (!ReadSmallFile(path, bytes) || !DecodeCheckpoint(bytes, head, words) ||
      !CheckpointHolds(head, how, schedule, log) || !TakeCheckpointWords(words, schedule)) {
    return;
  }
  log.From = int64_t(FingerprintedBytes(head.Prefix));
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

// Whether the log ends where a checkpoint may: at the end of a line that
// is not empty (an empty last line is no damage at the log's end, but is
// once lines follow it).
bool EndsAfterWholeLine(const LogRead& log) {
  char last[2] = {};
  if (log.Size < 2 || FileOps.ReadAt(log.File, last, 2, off_t(log.Size - 2)) != 2) return false;
  return last[1] == '\n' && last[0] != '\n';
}

void MakeFolder(const std::string& folder) {
  const size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0) FileOps.MakeDirectory(folder.substr(0, slash).c_str(), 0700);
  FileOps.MakeDirectory(folder.c_str(), 0700);
}

// Writes the checkpoint of the whole log, when enough was read past the
// last one; quietly not, when it cannot be.
void WriteCheckpoint(const std::string& path, const ScheduleReading& how, const WordSchedule& schedule,
                     LogRead& log, const ReviewLogReading& reading) {
  if (log.LeftOut || log.Size - log.From < kCheckpointEvery || !EndsAfterWholeLine(log) ||
      !ExtendFingerprint(log.File, log.Size, how.Workers, log.Prefix)) {
    return;
  }
  ReviewCheckpoint head;
  head.Key = how.Key;
  head.RetentionBits = RetentionBits(schedule);
  head.Device = log.Device;
  head.Inode = log.Inode;
  head.Prefix = log.Prefix;
  head.Reading = reading;
  head.Reading.Missing = false;
  head.TableLines = log.TableLines;
  head.LatestDay = log.LatestDay;
  head.Names.assign(log.Names.begin(), log.Names.end());
  const std::string bytes = EncodeCheckpoint(head, schedule);
  MakeFolder(how.CheckpointFolder);
  std::string failure;
  ReplaceFile(FileReplacement{path, -1, "checkpoint"}, {bytes}, failure);  // a cache: passed over when it fails
}

}  // namespace

std::string CheckpointFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/nelvas";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/nelvas";
  return "";
}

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
  const bool keeps = !how.Key.empty() && !how.CheckpointFolder.empty();
  const std::string checkpoint = keeps ? CheckpointPath(how.CheckpointFolder, how.Key) : "";
  if (keeps) TakeCheckpoint(checkpoint, how, schedule, log, reading);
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
