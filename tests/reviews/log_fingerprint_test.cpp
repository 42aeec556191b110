#include "reviews/log_fingerprint.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Bytes over two and a half segments, not all alike.
std::string SomeBytes() {
  std::mt19937 random(8);
  std::string bytes(kFingerprintSegment * 5 / 2 + 13, '\0');
  for (char& byte : bytes) byte = char(random() % 7 == 0 ? random() : 'a' + random() % 3);
  return bytes;
}

SegmentedFingerprint TakenInPieces(const std::string& bytes, size_t piece) {
  SegmentedFingerprint fingerprint;
  for (size_t at = 0; at < bytes.size(); at += piece) TakeIntoSegments(fingerprint, std::string_view(bytes).substr(at, piece));
  return fingerprint;
}

}  // namespace

TEST(LogFingerprintTest, PiecesOfAnySizeGiveTheFingerprintOfTheWhole) {
  const std::string bytes = SomeBytes();
  const SegmentedFingerprint whole = TakenInPieces(bytes, bytes.size());
  EXPECT_EQ(whole.Whole.size(), 2u);
  EXPECT_EQ(FingerprintedBytes(whole), bytes.size());
  for (const size_t piece : {size_t(1) << 20, size_t(65), size_t(64), size_t(63), size_t(7)}) {
    SCOPED_TRACE(piece);
    if (piece < 64 && bytes.size() / piece > 2000000) continue;  // a minute of single bytes proves nothing more
    EXPECT_TRUE(SameSegments(TakenInPieces(bytes, piece), whole));
  }
}

TEST(LogFingerprintTest, EveryChangedByteChangesTheFingerprint) {
  const std::string bytes = SomeBytes();
  const SegmentedFingerprint whole = TakenInPieces(bytes, bytes.size());
  // In each segment, in the bytes after them, at a block's start and end,
  // in the last block not yet whole, and one byte more or less.
  for (const size_t at : {size_t(0), size_t(63), size_t(64), size_t(kFingerprintSegment - 1),
                          size_t(kFingerprintSegment + 100), size_t(2 * kFingerprintSegment + 5), bytes.size() - 1}) {
    SCOPED_TRACE(at);
    std::string changed = bytes;
    changed[at] = char(changed[at] ^ 1);
    EXPECT_FALSE(SameSegments(TakenInPieces(changed, changed.size()), whole));
  }
  EXPECT_FALSE(SameSegments(TakenInPieces(bytes + "x", bytes.size() + 1), whole));
  EXPECT_FALSE(SameSegments(TakenInPieces(bytes.substr(0, bytes.size() - 1), bytes.size()), whole));
  // Two blocks swapped: the lanes take the blocks in order.
  std::string swapped = bytes;
  std::swap_ranges(swapped.begin(), swapped.begin() + 64, swapped.begin() + 64);
  EXPECT_FALSE(SameSegments(TakenInPieces(swapped, swapped.size()), whole));
}
