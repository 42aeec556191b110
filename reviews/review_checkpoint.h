// A checkpoint of a review log: what every word of a table remembered once
// the log's first N bytes were read, kept in the learner's cache folder so
// that the next reading starts at byte N instead of at the log's first
// line. Ten years of drills are a million lines; those before N are then
// only checked, at the speed of memory, never parsed or worked out again.
//
// The file, in the byte order of the machine that wrote it (a cache, never
// carried to another machine; a checkpoint of another byte order is
// refused by its order mark):
//   SIZE  DESCRIPTION
//   26    "nelvas reviews checkpoint\n"
//   4     format 5
//   4     order mark 0x01020304
//   4+n   the key: what the checkpoint is of (the log and the table)
//   8     the bits of the desired retention it was worked out with
//   8, 8  the log's device and inode
//   8, 8, 1  its modification and change times in nanoseconds when it was
//         read, and whether it had settled then (left unchanged for seconds)
//   4+80n+80  the fingerprint of the log's first N bytes (reviews/log_fingerprint.h):
//         its whole segments, each 80, and the bytes after them, 80;
//         N, its length, lies on a line's end
//   8 x 5 of those N bytes: lines, damaged lines, the first damaged line,
//         review lines, review lines of the table
//   8     the latest day of a review of the table among them, or kNoDay
//   4     the table names judged; each: 4+n the escaped name, 1 whether it is the table
//   4     the distinct pairs of words of the table; each:
//         4+n the words as the log writes them, 1 the directions with
//         reviews (bit 1 << direction), and for each such direction its
//         memory: due day, stability, difficulty, last day, reviews
//         (8, 8, 8, 8, 4)
//   80    the fingerprint of every byte before it
#ifndef NELVAS_REVIEWS_REVIEW_CHECKPOINT_H_
#define NELVAS_REVIEWS_REVIEW_CHECKPOINT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reviews/checkpoint_bytes.h"
#include "reviews/log_fingerprint.h"
#include "reviews/review_log.h"
#include "reviews/word_schedule.h"

// What a checkpoint says of the log's first N bytes, beside the words' memories.
struct ReviewCheckpoint {
  std::string Key;               // the log and the table it is of, as its maker names them
  uint64_t RetentionBits = 0;    // the desired retention's bits: the estimates of levels depend on it
  uint64_t Device = 0;           // the log's device
  uint64_t Inode = 0;            // the log's inode
  int64_t Modified = 0;          // the log's modification time when it was read, in nanoseconds
  int64_t Changed = 0;           // the log's change time then, in nanoseconds
  bool Settled = false;          // whether the log had been left unchanged for seconds then: its times tell a change
  SegmentedFingerprint Prefix;   // of the log's first N bytes (FingerprintedBytes)
  ReviewLogReading Reading;      // the lines, damaged lines and reviews among them
  long TableLines = 0;           // review lines of the table among them, of any words and day
  int64_t LatestDay = kNoDay;    // the latest day of those lines; kNoDay for none
  std::vector<std::pair<std::string, bool>> Names;  // each table name met, escaped, and whether it is the table
};

// The bytes of a checkpoint of `head` with the memories of every distinct
// pair of words of `schedule` (before FinishSchedule).
std::string EncodeCheckpoint(const ReviewCheckpoint& head, const WordSchedule& schedule);

// The magic a checkpoint's bytes begin with.
extern const std::string_view kReviewCheckpointMagic;

// Reads the head of a checkpoint from `in`, which begins after its magic
// and whose own fingerprint was found to hold (OpenCheckpointPieces), up
// to the words' memories. False for anything that is no checkpoint of this
// format.
bool DecodeCheckpoint(CheckpointReader& in, ReviewCheckpoint& head);

// A reader of a checkpoint's words' memories from their first, as often as
// asked (the words are read again when the table's words are not in the
// checkpoint's order).
using CheckpointWords = std::function<CheckpointReader()>;

// Gives the pairs of `schedule` the memories of their words in `words`
// (as DecodeCheckpoint found them). False, with `schedule`'s words left
// unreviewed, when a pair of words of the table is not among them: the
// checkpoint was made before it came into the table, and its reviews
// before N are not known. Where the checkpoint holds the table's words in
// its order, the pairs are linked without building the look-up of their
// words (IndexScheduledPairs); otherwise it is built.
bool TakeCheckpointWords(const CheckpointWords& words, WordSchedule& schedule);

#endif  // NELVAS_REVIEWS_REVIEW_CHECKPOINT_H_
