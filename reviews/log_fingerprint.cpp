/*
 * Hashes a stream of bytes in blocks of 64, carrying an unfinished block along in Pending, so that
 * the result depends on the bytes and not on how they were cut into calls. TakeIntoSegments builds
 * on this and begins a fresh fingerprint every 4 MiB. Taking bytes continues from the state given,
 * which therefore has to come from StartFingerprint at first.
 */
#include "reviews/log_fingerprint.h"

#include <algorithm>
#include <cstring>

namespace {

// An odd factor has an inverse modulo 2^64, so the multiplication in Step loses nothing; an even
// one would let different words leave the same lane.
constexpr uint64_t kOdd = 0x9E3779B97F4A7C15ull;  // odd, its bits spread evenly

uint64_t Step(uint64_t lane, uint64_t word) {
  const uint64_t mixed = (lane ^ word) * kOdd;
  return mixed ^ (mixed >> 29);
}

void TakeBlocks(LogFingerprint& fingerprint, const unsigned char* bytes, size_t blocks) {
  uint64_t lanes[kFingerprintLanes];
  std::memcpy(lanes, fingerprint.Lanes, sizeof lanes);
  for (size_t block = 0; block < blocks; ++block, bytes += kFingerprintBlock) {
    for (int lane = 0; lane < kFingerprintLanes; ++lane) {
      uint64_t word;
      // Copied rather than read through a cast pointer, as `bytes` may have any alignment. The
      // word is in the machine's byte order, and so the lanes depend on it.
      std::memcpy(&word, bytes + lane * sizeof word, sizeof word);
      lanes[lane] = Step(lanes[lane], word);
    }
  }
  std::memcpy(fingerprint.Lanes, lanes, sizeof lanes);
}

}  // namespace

LogFingerprint StartFingerprint() {
  LogFingerprint fingerprint{};
  for (int lane = 0; lane < kFingerprintLanes; ++lane) fingerprint.Lanes[lane] = kOdd * uint64_t(lane + 1);
  return fingerprint;
}

void TakeIntoFingerprint(LogFingerprint& fingerprint, std::string_view bytes) {
  const auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  // The pending count is not stored but follows from Length, so it must be taken before Length
  // grows. After 100 bytes it is 36, and the next 28 fill the block.
  size_t pending = size_t(fingerprint.Length % kFingerprintBlock);
  fingerprint.Length += left;
  if (pending != 0) {
    const size_t taken = std::min(left, kFingerprintBlock - pending);
    std::memcpy(fingerprint.Pending + pending, next, taken);
    next += taken;
    left -= taken;
    pending += taken;
    // Still short of a block: going on would copy the empty rest over Pending's handling below for
    // nothing, and the bytes gathered stay for the next call.
    if (pending < kFingerprintBlock) return;
    TakeBlocks(fingerprint, fingerprint.Pending, 1);
  }
  TakeBlocks(fingerprint, next, left / kFingerprintBlock);
  // With 150 bytes left, two blocks are taken above and the last 22 are kept here.
  std::memcpy(fingerprint.Pending, next + left / kFingerprintBlock * kFingerprintBlock, left % kFingerprintBlock);
}

bool SameFingerprint(const LogFingerprint& a, const LogFingerprint& b) {
  // Only the first Length % 64 pending bytes count; those past them may be left over from earlier
  // blocks.
  return a.Length == b.Length && std::memcmp(a.Lanes, b.Lanes, sizeof a.Lanes) == 0 &&
         std::memcmp(a.Pending, b.Pending, size_t(a.Length % kFingerprintBlock)) == 0;
}

uint64_t FingerprintedBytes(const SegmentedFingerprint& fingerprint) {
  return uint64_t(fingerprint.Whole.size()) * kFingerprintSegment + fingerprint.Last.Length;
}

void TakeIntoSegments(SegmentedFingerprint& fingerprint, std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t room = size_t(kFingerprintSegment - fingerprint.Last.Length);
    // substr stops at the end of `bytes` by itself, while remove_prefix must not be given more
    // than there is.
    TakeIntoFingerprint(fingerprint.Last, bytes.substr(0, room));
    bytes.remove_prefix(std::min(room, bytes.size()));
    // Closing a full segment at once keeps Last shorter than a segment, so `room` is above 0 on
    // each turn. Exactly 4 MiB give one whole segment and an empty Last.
    if (fingerprint.Last.Length == kFingerprintSegment) {
      fingerprint.Whole.push_back(fingerprint.Last);
      fingerprint.Last = StartFingerprint();
    }
  }
}

bool SameSegments(const SegmentedFingerprint& a, const SegmentedFingerprint& b) {
  if (a.Whole.size() != b.Whole.size() || !SameFingerprint(a.Last, b.Last)) return false;
  for (size_t n = 0; n < a.Whole.size(); ++n) {
    if (!SameFingerprint(a.Whole[n], b.Whole[n])) return false;
  }
  return true;
}
