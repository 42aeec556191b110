// A fingerprint of the bytes of a log up to a point, taken as the bytes
// come and continued later from where it stood, so that a checkpoint of a
// log (reviews/review_checkpoint.h) can tell cheaply and surely whether
// the bytes it was made from are still the log's first bytes.
//
// Eight lanes of 64 bits take the bytes eight at a time, each step
// (lane ^ word) * odd, then its high bits folded down: a step is one-to-one
// in the lane for any word and in the word for any lane, so two runs of
// bytes of the same length that differ in one block always leave different
// lanes. It is a check against accidents (an edit, a merge, a cut, another
// file at the same place), not against someone forging a log; and it runs
// at the speed of memory, as fast as the log can be read.
#ifndef NELVAS_REVIEWS_LOG_FINGERPRINT_H_
#define NELVAS_REVIEWS_LOG_FINGERPRINT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

constexpr int kFingerprintLanes = 8;
constexpr size_t kFingerprintBlock = kFingerprintLanes * sizeof(uint64_t);

// The fingerprint of the bytes taken so far.
struct LogFingerprint {
  uint64_t Lanes[kFingerprintLanes];       // the lanes, one word of each block apiece
  uint64_t Length = 0;                     // the bytes taken
  unsigned char Pending[kFingerprintBlock];  // the bytes of a block not yet whole
};

// The fingerprint of no bytes.
LogFingerprint StartFingerprint();
// Takes `bytes`, after those taken before.
void TakeIntoFingerprint(LogFingerprint& fingerprint, std::string_view bytes);
// Whether two fingerprints are of the same bytes (every lane, the length
// and the pending bytes alike).
bool SameFingerprint(const LogFingerprint& a, const LogFingerprint& b);

// A long log is fingerprinted in segments of this many bytes, each on its
// own, so that the segments can be taken side by side on several cores.
constexpr uint64_t kFingerprintSegment = uint64_t{1} << 22;

// The fingerprint of a log's first bytes, a segment at a time.
struct SegmentedFingerprint {
  std::vector<LogFingerprint> Whole;        // of each whole segment, in order
  LogFingerprint Last = StartFingerprint();  // of the bytes after them, fewer than a segment
};

// The bytes it is of.
uint64_t FingerprintedBytes(const SegmentedFingerprint& fingerprint);
// Takes `bytes`, after those taken before, into the segments they belong to.
void TakeIntoSegments(SegmentedFingerprint& fingerprint, std::string_view bytes);
// Whether two are of the same bytes.
bool SameSegments(const SegmentedFingerprint& a, const SegmentedFingerprint& b);

#endif  // NELVAS_REVIEWS_LOG_FINGERPRINT_H_
