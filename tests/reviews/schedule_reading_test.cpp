#include "reviews/schedule_reading.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "journal/journal_line.h"
#include "reviews/log_fingerprint.h"
#include "reviews/review_log.h"
#include "seam/file_ops.h"
#include "tests/support/table_files.h"

namespace {

constexpr int kTableWords = 600;  // the table holds vorto0 .. vorto599; the log speaks of 700 words
const int64_t kFirstDay = DaysOfDate(2020, 1, 1);

// A review line of the log: the n-th of a learner's ten years, by `random`.
std::string ReviewLine(std::mt19937& random, int64_t day, const std::string& table = "vortoj.dbf") {
  const int word = int(random() % 700);
  const int level = 1 + int(random() % 8);
  const bool right = random() % 100 < 85;
  return DateOfDays(day) + "T19:30:00+01:00\t" + table + "\tvorto" + std::to_string(word) + "\tWort" +
         std::to_string(word) + (random() % 2 ? "\tD->E" : "\tE->D") + (right ? "\tright" : "\twrong") +
         "\tnormal\t" + std::to_string(level) + "\t" + std::to_string(right ? level + 1 : 1) + "\n";
}

// `lines` review lines from `day` on, forty a day, a few on another table
// and a damaged one now and then.
std::string ReviewLines(std::mt19937& random, int lines, int64_t day) {
  std::string text;
  for (int n = 0; n < lines; ++n) {
    text += ReviewLine(random, day + n / 40, n % 11 == 5 ? "alia.dbf" : "vortoj.dbf");
    if (n % 4999 == 77) text += "no review line\n";
  }
  return text;
}

// The log of the test: over a megabyte, so that its reading leaves a checkpoint.
std::string BaseLog(std::mt19937& random) { return ReviewHeader() + "\n" + ReviewLines(random, 16000, kFirstDay); }

// The table: its words from `first` to `last`, and one pair twice unless
// `distinct`.
WordSchedule TableSchedule(double retention, int first = 0, int last = kTableWords, bool distinct = false) {
  WordSchedule schedule;
  StartSchedule(schedule, DefaultMemoryModel(retention));
  int32_t record = 0;
  for (int k = first; k < last; ++k) {
    AddScheduledPair(schedule, ++record, "vorto" + std::to_string(k), "Wort" + std::to_string(k), 1 + k % 9, 2);
  }
  if (!distinct) AddScheduledPair(schedule, ++record, "vorto7", "Wort7", 3, 3);  // the same words: the same reviews
  return schedule;
}

// One reading of a log: the schedule as the learner sees it, what was read.
struct Reading {
  WordSchedule Schedule;      // finished, on the last day
  ReviewTotals Totals;        // the lines of the table and those applied
  ReviewLogReading Log;       // lines, damaged lines, reviews
};

// What a reading of the log is told: the table, the cache folder, the day.
struct Asked {
  std::string Folder;                                             // the checkpoints' folder; empty: none
  double Retention = 0.9;                                         // the desired retention
  int64_t LastDay = kFirstDay + 2000;                             // reviews after it are left out
  std::function<WordSchedule(double)> Table = [](double r) { return TableSchedule(r); };  // the table's pairs
  std::function<bool(std::string_view)> IsOurTable = [](std::string_view t) { return t == "vortoj.dbf"; };
};

Reading ReadLog(const std::string& path, const Asked& asked) {
  Reading result{asked.Table(asked.Retention), {}, {}};
  ScheduleReading how;
  how.IsOurTable = asked.IsOurTable;
  how.Key = "test\n" + path;
  how.CheckpointFolder = asked.Folder;
  how.LastDay = asked.LastDay;
  std::string why_not;
  EXPECT_TRUE(ReadScheduleReviews(path, how, result.Schedule, result.Totals, result.Log, why_not)) << why_not;
  FinishSchedule(result.Schedule, NoLevelDrills(), asked.LastDay);
  return result;
}

// Whether a reading from a checkpoint gives to the last bit what the
// reading of the whole log gives.
void ExpectSameReading(const Reading& kept, const Reading& whole) {
  EXPECT_EQ(kept.Totals.TableLines, whole.Totals.TableLines);
  EXPECT_EQ(kept.Totals.Applied, whole.Totals.Applied);
  EXPECT_EQ(kept.Log.Lines, whole.Log.Lines);
  EXPECT_EQ(kept.Log.DamagedLines, whole.Log.DamagedLines);
  EXPECT_EQ(kept.Log.FirstDamagedLine, whole.Log.FirstDamagedLine);
  EXPECT_EQ(kept.Log.Reviews, whole.Log.Reviews);
  ASSERT_EQ(kept.Schedule.Words.size(), whole.Schedule.Words.size());
  int differing = 0;
  for (size_t n = 0; n < kept.Schedule.Words.size(); ++n) {
    const ScheduledWord& a = kept.Schedule.Words[n];
    const ScheduledWord& b = whole.Schedule.Words[n];
    const bool same = a.Source == b.Source && a.Memory.Stability == b.Memory.Stability &&
                      a.Memory.Difficulty == b.Memory.Difficulty && a.Memory.LastDay == b.Memory.LastDay &&
                      a.Memory.DueDay == b.Memory.DueDay && a.Memory.Reviews == b.Memory.Reviews;
    if (!same && differing++ < 3) ADD_FAILURE() << "word " << n << " differs";
  }
  EXPECT_EQ(differing, 0);
}

class ScheduleReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ScratchDirectory() + "/cache/nelvas";
    log_ = ScratchDirectory() + "/" + kReviewLogFileName;
  }

  // Reads the log from the checkpoint folder and whole, expects the same,
  // and tells whether the checkpoint was taken.
  bool ReadBothWays(Asked asked) {
    asked.Folder = folder_;
    const Reading kept = ReadLog(log_, asked);
    asked.Folder.clear();
    ExpectSameReading(kept, ReadLog(log_, asked));
    return kept.Totals.FromCheckpoint;
  }

  std::string folder_;  // the cache folder's checkpoints
  std::string log_;     // the review log
};

// The names of the files in `folder`.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* directory = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(directory)) {
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    closedir(directory);
  }
  return names;
}

void RemoveFilesIn(const std::string& folder) {
  for (const std::string& name : FilesIn(folder)) unlink((folder + "/" + name).c_str());
}

std::string Cut(const std::string& log, size_t at) { return log.substr(0, log.rfind('\n', at) + 1); }

// A change to a log that already has a checkpoint, and whether the next
// reading may take the checkpoint.
struct LogChange {
  const char* What;
  std::function<void(const std::string& path, std::string& log, Asked& asked)> Change;
  bool Taken;
};

// The seam's clock, moved ahead: a log written a moment ago reads as left
// unchanged for minutes, so that a checkpoint made of it trusts its times.
int64_t ClockAhead() { return int64_t(time(nullptr)) + 300; }

// Moves the seam's clock ahead while it lives.
struct ClockMovedAhead {
  int64_t (*Kept)() = FileOps.Now;  // the clock before
  ClockMovedAhead() { FileOps.Now = ClockAhead; }
  ~ClockMovedAhead() { FileOps.Now = Kept; }
};

// Counts the bytes read through the seam while it lives.
struct ReadsCounted {
  static inline uint64_t Bytes = 0;  // read so far
  ssize_t (*Kept)(int, void*, size_t, off_t) = FileOps.ReadAt;  // the reading before
  static inline ssize_t (*Passed)(int, void*, size_t, off_t) = nullptr;  // where reads go on to
  static ssize_t Counting(int file, void* bytes, size_t count, off_t at) {
    const ssize_t got = Passed(file, bytes, count, at);
    if (got > 0) Bytes += uint64_t(got);
    return got;
  }
  ReadsCounted() {
    Bytes = 0;
    Passed = Kept;
    FileOps.ReadAt = Counting;
  }
  ~ReadsCounted() { FileOps.ReadAt = Kept; }
};

// Every change to a log made after a checkpoint of it, and whether the
// next reading may take the checkpoint.
std::vector<LogChange> ChangesAfterACheckpoint();

}  // namespace

TEST_F(ScheduleReadingTest, ACheckpointCountsOnlyWhileItIsOfTheLogsFirstBytes) {
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "the log settled when the checkpoint was made" : "the log just written");
    for (const LogChange& change : ChangesAfterACheckpoint()) {
      SCOPED_TRACE(change.What);
      std::mt19937 random(3);
      std::string log = BaseLog(random);
      WriteFileBytes(log_, log);
      RemoveFilesIn(folder_);
      Asked asked;
      {
        std::unique_ptr<ClockMovedAhead> ahead(settled ? new ClockMovedAhead : nullptr);
        ReadBothWays(asked);  // leaves the checkpoint
      }
      usleep(20000);  // the next write falls in a later tick of the file system's clock
      change.Change(log_, log, asked);
      // Written anew, over the old file: a log changed only by appending
      // keeps its inode, as a trainer's appends keep it.
      const std::string written = ReadFileBytes(log_);
      if (written != log) {
        if (log.compare(0, written.size(), written) == 0) {
          FILE* file = std::fopen(log_.c_str(), "ab");
          std::fwrite(log.data() + written.size(), 1, log.size() - written.size(), file);
          std::fclose(file);
        } else {
          FILE* file = std::fopen(log_.c_str(), "r+b");
          std::fwrite(log.data(), 1, log.size(), file);
          std::fclose(file);
          ASSERT_EQ(truncate(log_.c_str(), off_t(log.size())), 0);
        }
      }
      ClockMovedAhead ahead;
      EXPECT_EQ(ReadBothWays(asked), change.Taken);
    }
  }
}

TEST_F(ScheduleReadingTest, ASettledLogUnchangedIsTakenByItsTimesAndAFreshCheckpointIsMadeAnewOnceItSettles) {
  std::mt19937 random(12);
  const std::string log = BaseLog(random);
  WriteFileBytes(log_, log);
  Asked asked;
  asked.Folder = folder_;
  ReadLog(log_, asked);  // the log was written a moment ago: its checkpoint checks its bytes
  ClockMovedAhead ahead;
  for (const bool by_times : {false, true, true}) {
    SCOPED_TRACE(by_times);
    ReadsCounted reads;
    const Reading kept = ReadLog(log_, asked);
    EXPECT_TRUE(kept.Totals.FromCheckpoint);
    // By its times the log's bytes are not read at all; the checkpoint's are.
    EXPECT_EQ(ReadsCounted::Bytes < log.size() / 2, by_times) << ReadsCounted::Bytes;
  }
  // A byte changed in place, the size and the modification time kept as
  // they were: the change time tells it.
  struct stat before {};
  ASSERT_EQ(stat(log_.c_str(), &before), 0);
  usleep(20000);
  std::string changed = log;
  const size_t at = changed.find("\tright\t", changed.size() / 2);
  changed.replace(at, 7, "\twrong\t");
  FILE* file = std::fopen(log_.c_str(), "r+b");
  std::fwrite(changed.data(), 1, changed.size(), file);
  std::fclose(file);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, log_.c_str(), times, 0), 0);
  EXPECT_FALSE(ReadBothWays(Asked{}));
}

namespace {

std::vector<LogChange> ChangesAfterACheckpoint() {
  return {
      {"nothing", [](const std::string&, std::string&, Asked&) {}, true},
      {"a few lines appended, one damaged", [](const std::string&, std::string& log, Asked&) {
         std::mt19937 random(5);
         log += ReviewLines(random, 60, kFirstDay + 500) + "damaged\n" + ReviewLines(random, 5, kFirstDay + 502);
       }, true},
      {"a verdict changed in place, before the checkpoint",
       [](const std::string&, std::string& log, Asked&) {
         const size_t at = log.find("\tright\t", log.size() / 3);
         log.replace(at, 7, "\twrong\t");
       }, false},
      {"lines put in the middle, as git's union merge does", [](const std::string&, std::string& log, Asked&) {
         std::mt19937 random(9);
         const size_t at = log.find('\n', log.size() / 2) + 1;
         log.insert(at, ReviewLines(random, 30, kFirstDay + 200));
       }, false},
      {"the log cut short", [](const std::string&, std::string& log, Asked&) { log = Cut(log, log.size() / 2); },
       false},
      {"the log cut and grown past its old end with other lines", [](const std::string&, std::string& log, Asked&) {
         std::mt19937 random(11);
         log = Cut(log, log.size() - 300) + ReviewLines(random, 400, kFirstDay + 390);
       }, false},
      {"a pair whose words have reviews added to the table", [](const std::string&, std::string&, Asked& asked) {
         asked.Table = [](double r) { return TableSchedule(r, 0, kTableWords + 50); };
       }, false},
      {"pairs taken out of the table", [](const std::string&, std::string&, Asked& asked) {
         asked.Table = [](double r) { return TableSchedule(r, 100, kTableWords); };
       }, true},
      {"the pair with the same words as another taken out: the table's words in the checkpoint's order",
       [](const std::string&, std::string&, Asked& asked) {
         asked.Table = [](double r) { return TableSchedule(r, 0, kTableWords, true); };
       }, true},
      {"that, and lines appended", [](const std::string&, std::string& log, Asked& asked) {
         std::mt19937 random(15);
         log += ReviewLines(random, 300, kFirstDay + 500);
         asked.Table = [](double r) { return TableSchedule(r, 0, kTableWords, true); };
       }, true},
      {"two pairs' places swapped in a table of distinct words", [](const std::string&, std::string&, Asked& asked) {
         asked.Table = [](double r) {
           WordSchedule schedule = TableSchedule(r, 0, kTableWords, true);
           std::swap(schedule.Pairs[10], schedule.Pairs[11]);
           return schedule;
         };
       }, true},
      {"another table's lines now judged ours", [](const std::string&, std::string&, Asked& asked) {
         asked.IsOurTable = [](std::string_view t) { return t == "vortoj.dbf" || t == "alia.dbf"; };
       }, false},
      {"another desired retention", [](const std::string&, std::string&, Asked& asked) { asked.Retention = 0.8; },
       false},
      {"a day asked for before the last review kept", [](const std::string&, std::string&, Asked& asked) {
         asked.LastDay = kFirstDay + 300;
       }, false},
  };
}

}  // namespace

TEST_F(ScheduleReadingTest, ACheckpointOfManyPiecesIsReadWhole) {
  // 6000 words, each reviewed: the checkpoint holds more bytes than one
  // piece of its reading, and its words and memories cross the pieces.
  constexpr int kWords = 6000;
  std::mt19937 random(17);
  std::string log = ReviewHeader() + "\n";
  for (int n = 0; n < 20000; ++n) {
    const int word = n % kWords;
    log += DateOfDays(kFirstDay + n / 40) + "T19:30:00+01:00\tvortoj.dbf\tvorto" + std::to_string(word) +
           "\tWort" + std::to_string(word) + (random() % 2 ? "\tD->E" : "\tE->D") +
           (random() % 100 < 85 ? "\tright\tnormal\t3\t4\n" : "\twrong\tnormal\t3\t1\n");
  }
  WriteFileBytes(log_, log);
  Asked asked;
  asked.Table = [](double r) { return TableSchedule(r, 0, kWords, true); };
  ReadBothWays(asked);
  const std::vector<std::string> checkpoints = FilesIn(folder_);
  ASSERT_EQ(checkpoints.size(), 1u);
  EXPECT_GT(ReadFileBytes(folder_ + "/" + checkpoints[0]).size(), size_t(1) << 18);  // a piece read at a time
  EXPECT_TRUE(ReadBothWays(asked));
  // The table's words in another order: the words are read a second time.
  asked.Table = [](double r) {
    WordSchedule schedule = TableSchedule(r, 0, kWords, true);
    std::swap(schedule.Pairs[5000], schedule.Pairs[5001]);
    return schedule;
  };
  EXPECT_TRUE(ReadBothWays(asked));
  // A word the checkpoint does not know, in a table of its words: not taken.
  asked.Table = [](double r) { return TableSchedule(r, 0, kWords + 1, true); };
  EXPECT_FALSE(ReadBothWays(asked));
}

TEST_F(ScheduleReadingTest, ADamagedOrForeignCheckpointIsPassedOver) {
  std::mt19937 random(4);
  WriteFileBytes(log_, BaseLog(random));
  Asked asked;
  ReadBothWays(asked);
  const std::vector<std::string> checkpoints = FilesIn(folder_);
  ASSERT_EQ(checkpoints.size(), 1u);
  const std::string checkpoint = folder_ + "/" + checkpoints[0];
  const std::string kept = ReadFileBytes(checkpoint);
  // The magic, the key, a word's memory, the checkpoint's own fingerprint.
  for (const size_t at : {size_t(3), size_t(40), kept.size() / 2, kept.size() - 80}) {
    SCOPED_TRACE(at);
    std::string damaged = kept;
    damaged[at] = char(damaged[at] ^ 0x20);
    WriteFileBytes(checkpoint, damaged);
    EXPECT_FALSE(ReadBothWays(asked));  // and the reading of the whole log writes it anew
    EXPECT_TRUE(ReadFileBytes(checkpoint) == kept);
  }
  WriteFileBytes(checkpoint, kept.substr(0, kept.size() - 10));
  EXPECT_FALSE(ReadBothWays(asked));
  EXPECT_TRUE(ReadBothWays(asked));
}

TEST_F(ScheduleReadingTest, RandomAppendsRewritesAndCutsGiveWhatTheWholeLogGives) {
  std::mt19937 random(21);
  std::string log = BaseLog(random);
  WriteFileBytes(log_, log);
  Asked asked;
  asked.LastDay = kFirstDay + 20000;  // after every review appended
  int64_t day = kFirstDay + 400;
  int taken = 0;
  size_t longest = 0;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    switch (random() % 5) {
      case 0:
      case 1:
      case 2: {  // a run's verdicts, now and then a long stretch of them
        const int lines = random() % 3 == 0 ? 45000 : int(random() % 200);
        const std::string more = ReviewLines(random, lines, day);
        day += lines / 40 + 1;
        FILE* file = std::fopen(log_.c_str(), "ab");
        std::fwrite(more.data(), 1, more.size(), file);
        std::fclose(file);
        log += more;
        break;
      }
      case 3: {  // one line rewritten where it stands
        const size_t at = log.find("\tright\t", random() % log.size());
        if (at == std::string::npos) break;
        log.replace(at, 7, "\twrong\t");
        WriteFileBytes(log_, log);
        break;
      }
      default:  // cut at a line's end
        log = Cut(log, std::max<size_t>(log.size() * 3 / 4, 2 << 20));
        ASSERT_EQ(truncate(log_.c_str(), off_t(log.size())), 0);
    }
    taken += ReadBothWays(asked) ? 1 : 0;
    longest = std::max(longest, log.size());
  }
  EXPECT_GT(taken, 6);  // the checkpoint was taken, and not only once
  EXPECT_GT(longest, 2 * kFingerprintSegment) << longest;  // its fingerprint had segments taken side by side
}

TEST_F(ScheduleReadingTest, AChangeInAnySegmentOfALongLogIsSeen) {
  std::mt19937 random(6);
  std::string log = ReviewHeader() + "\n" + ReviewLines(random, 120000, kFirstDay);
  ASSERT_GT(log.size(), 2 * kFingerprintSegment);
  // In the first segment, the second, and the bytes after the whole ones.
  for (const size_t near : {size_t(1000), size_t(kFingerprintSegment + 1000), log.size() - 500}) {
    SCOPED_TRACE(near);
    WriteFileBytes(log_, log);
    RemoveFilesIn(folder_);
    Asked asked;
    asked.LastDay = kFirstDay + 4000;
    ReadBothWays(asked);
    ASSERT_TRUE(ReadBothWays(asked));
    std::string changed = log;
    const size_t at = changed.find("\tright\t", near);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 7, "\twrong\t");
    FILE* file = std::fopen(log_.c_str(), "r+b");
    std::fwrite(changed.data(), 1, changed.size(), file);
    std::fclose(file);
    EXPECT_FALSE(ReadBothWays(asked));
  }
}
