// The files of checkpoints in the learner's cache folder, and what every
// kind of checkpoint does with the log it is of: finding its file, reading
// it whole, fingerprinting the log's first bytes, telling whether the log
// ends where a checkpoint may, and writing one anew.
#ifndef NELVAS_REVIEWS_CHECKPOINT_FILES_H_
#define NELVAS_REVIEWS_CHECKPOINT_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "reviews/checkpoint_bytes.h"
#include "reviews/log_fingerprint.h"

// A checkpoint is written once this many bytes of its log were read past
// the last one; a log shorter than that is read whole each time, which
// costs a few milliseconds.
constexpr int64_t kCheckpointEvery = int64_t{1} << 20;

// The folder of checkpoints: $XDG_CACHE_HOME/nelvas (an absolute one),
// else $HOME/.cache/nelvas; empty when neither is known.
std::string CheckpointFolder();

// The checkpoint's file for `key` in `folder`: named by the key's hash,
// which the checkpoint holds whole beside it, then `kind` ("reviews").
std::string CheckpointPath(const std::string& folder, const std::string& key, const char* kind);

// The whole of the checkpoint at `path`, a regular file of at most 1 GiB;
// false when there is none.
bool ReadCheckpointFile(const std::string& path, std::string& bytes);

// A checkpoint file read a piece at a time, so that the megabytes of a
// table's memories never lie in memory whole: its own fingerprint is
// checked over all of it first, then its values are read from the front.
struct CheckpointPieces {
  int File = -1;        // the checkpoint, open
  int64_t Start = 0;    // where its values begin, after its magic
  int64_t End = 0;      // where they end, before its own fingerprint
  int64_t Next = 0;     // the byte read next
  std::string Buffer;   // the piece at hand
  ~CheckpointPieces();
};

// Opens the checkpoint at `path` (as ReadCheckpointFile), which begins
// with `magic` and ends with the fingerprint of all its bytes before it;
// false when it is none, or not whole.
bool OpenCheckpointPieces(const std::string& path, std::string_view magic, CheckpointPieces& pieces);
// A reader of its values from byte `at` on (Start, or a place that
// PlaceOf told), which reads on as it is read.
CheckpointReader ReadPiecesFrom(CheckpointPieces& pieces, int64_t at);
// Where the next value of `reader`, of `pieces`, lies.
int64_t PlaceOf(const CheckpointPieces& pieces, const CheckpointReader& reader);

// Takes the bytes of the log open at `file` from where `prefix` ends to
// `to` into it, the whole segments among them side by side on as many
// workers (0: as many as there are cores); false when a read fails.
bool ExtendFingerprint(int file, int64_t to, int workers, SegmentedFingerprint& prefix);

// Whether the log of `size` bytes open at `file` ends where a checkpoint
// may: at the end of a line that is not empty (an empty last line is no
// damage at the log's end, but is once lines follow it).
bool EndsAfterWholeLine(int file, int64_t size);

// Writes `bytes` as the checkpoint at `path` in `folder` (made, 0700, with
// its parent, when missing), crash-safely; quietly not, when it cannot be:
// a checkpoint is a cache.
void WriteCheckpointFile(const std::string& folder, const std::string& path, std::string_view bytes);

#endif  // NELVAS_REVIEWS_CHECKPOINT_FILES_H_
