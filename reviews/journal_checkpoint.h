// A checkpoint of the session journal for one table: what the journal's
// first N bytes told of the table's drills, kept in the learner's cache
// folder (reviews/checkpoint_files.h) so that the next reading checks those
// bytes at the speed of memory instead of reading every field of ten
// years of runs again.
//
// The file, in the byte order of the machine that wrote it (a cache, never
// carried to another machine; another byte order is refused by its mark):
//   SIZE  DESCRIPTION
//   26    "nelvas journal checkpoint\n"
//   4     format 1
//   4     order mark 0x01020304
//   4+n   the key: what the checkpoint is of (the journal and the table)
//   8, 8  the journal's device and inode
//   4+80n+80  the fingerprint of the journal's first N bytes
//         (reviews/log_fingerprint.h); N lies on the end of a line
//   8     the lines among those N bytes
//   4+8n  the numbers of those lines that are no journal lines, in order
//   8     the runs on the table among them
//   8     the day the latest of those runs began, or kNoDay
//   8x3x10  per direction [0..2] and level the last day a run on the
//         table drilled it (LevelDrillDays), kNoDay where none did
//   4     the table names met; each: 4+n the name as read, 1 whether it is the table
//   80    the fingerprint of every byte before it
#ifndef NELVAS_REVIEWS_JOURNAL_CHECKPOINT_H_
#define NELVAS_REVIEWS_JOURNAL_CHECKPOINT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reviews/log_fingerprint.h"
#include "reviews/word_schedule.h"

// What a checkpoint says of the journal's first N bytes.
struct JournalCheckpoint {
  std::string Key;               // the journal and the table it is of, as its maker names them
  uint64_t Device = 0;           // the journal's device
  uint64_t Inode = 0;            // the journal's inode
  SegmentedFingerprint Prefix;   // of the journal's first N bytes (FingerprintedBytes)
  long Lines = 0;                // lines among them
  std::vector<long> DamagedLines;  // the numbers of those that are no journal lines, in order
  long Runs = 0;                 // runs on the table among them, of any day
  int64_t LatestDay = kNoDay;    // the day the latest of those began; kNoDay for none
  LevelDrillDays Drills = NoLevelDrills();  // what those runs drilled, and on which day last
  std::vector<std::pair<std::string, bool>> Names;  // each table name met, and whether it is the table
};

// The bytes of a checkpoint of `checkpoint`.
std::string EncodeJournalCheckpoint(const JournalCheckpoint& checkpoint);

// Reads a checkpoint from `bytes`, whose own fingerprint must hold; false
// for anything that is no whole checkpoint of this format.
bool DecodeJournalCheckpoint(std::string_view bytes, JournalCheckpoint& checkpoint);

#endif  // NELVAS_REVIEWS_JOURNAL_CHECKPOINT_H_
