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

#endif  // NELVAS_REVIEWS_LOG_FINGERPRINT_H_
