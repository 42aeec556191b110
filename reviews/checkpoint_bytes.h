// Writing and reading the values of a checkpoint file
// (reviews/review_checkpoint.h, reviews/journal_checkpoint.h): numbers in
// the machine's own byte order, texts with their length before them, and
// fingerprints; a reader that never runs past the end of the bytes.
#ifndef NELVAS_REVIEWS_CHECKPOINT_BYTES_H_
#define NELVAS_REVIEWS_CHECKPOINT_BYTES_H_

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "reviews/log_fingerprint.h"

// The bytes a fingerprint takes in a checkpoint.
constexpr size_t kFingerprintBytes = kFingerprintLanes * 8 + 8 + kFingerprintBlock;
// The order mark: a checkpoint written in another byte order reads otherwise.
constexpr uint32_t kCheckpointOrderMark = 0x01020304;

template <typename Number>
void PutNumber(std::string& out, Number number) {
  static_assert(std::is_trivially_copyable_v<Number>);
  out.append(reinterpret_cast<const char*>(&number), sizeof number);
}

inline void PutText(std::string& out, std::string_view text) {
  PutNumber(out, uint32_t(text.size()));
  out += text;
}

inline void PutFingerprint(std::string& out, const LogFingerprint& fingerprint) {
  for (const uint64_t lane : fingerprint.Lanes) PutNumber(out, lane);
  PutNumber(out, fingerprint.Length);
  out.append(reinterpret_cast<const char*>(fingerprint.Pending), sizeof fingerprint.Pending);
}

inline void PutSegments(std::string& out, const SegmentedFingerprint& fingerprint) {
  PutNumber(out, uint32_t(fingerprint.Whole.size()));
  for (const LogFingerprint& segment : fingerprint.Whole) PutFingerprint(out, segment);
  PutFingerprint(out, fingerprint.Last);
}

// The fingerprint of a checkpoint's own bytes.
inline LogFingerprint FingerprintOf(std::string_view bytes) {
  LogFingerprint fingerprint = StartFingerprint();
  TakeIntoFingerprint(fingerprint, bytes);
  return fingerprint;
}

// Ends a checkpoint with the fingerprint of all its bytes before.
inline void PutOwnFingerprint(std::string& out) { PutFingerprint(out, FingerprintOf(out)); }

// Where a reader takes more bytes once those it holds run out: given the
// bytes not yet taken, it makes `left` those and the bytes after them, at
// least `wanted` of them; false at the end of the checkpoint.
using MoreCheckpointBytes = std::function<bool(std::string_view& left, size_t wanted)>;

// Takes the bytes of a checkpoint from the front, refusing to run past its
// end. A text it gives lies in its bytes until the next value is taken.
struct CheckpointReader {
  std::string_view Left;      // the bytes not yet taken, of those at hand
  bool Whole = true;          // false once a value ran past the end
  MoreCheckpointBytes More;   // where more come from; none: Left is all

  // Whether `count` bytes are at hand, taking more where they come from.
  bool Have(size_t count) {
    if (Left.size() >= count || (More && More(Left, count) && Left.size() >= count)) return true;
    Whole = false;
    Left = {};
    return false;
  }

  // Whether every byte was taken.
  bool AtEnd() { return Left.empty() && !(More && More(Left, 1) && !Left.empty()); }

  template <typename Number>
  Number Get() {
    Number number{};
    if (!Have(sizeof number)) return number;
    std::memcpy(&number, Left.data(), sizeof number);
    Left.remove_prefix(sizeof number);
    return number;
  }

  std::string_view GetText() {
    const uint32_t length = Get<uint32_t>();
    if (!Have(length)) return {};
    const std::string_view text = Left.substr(0, length);
    Left.remove_prefix(length);
    return text;
  }

  LogFingerprint GetFingerprint() {
    LogFingerprint fingerprint{};
    for (uint64_t& lane : fingerprint.Lanes) lane = Get<uint64_t>();
    fingerprint.Length = Get<uint64_t>();
    for (unsigned char& byte : fingerprint.Pending) byte = Get<unsigned char>();
    return fingerprint;
  }

  SegmentedFingerprint GetSegments() {
    SegmentedFingerprint fingerprint;
    const uint32_t segments = Get<uint32_t>();
    for (uint32_t n = 0; n < segments && Whole; ++n) fingerprint.Whole.push_back(GetFingerprint());
    fingerprint.Last = GetFingerprint();
    return fingerprint;
  }
};

// The body of a checkpoint that begins with `magic` and ends with its own
// fingerprint, that fingerprint left off; false when the bytes are not
// such a checkpoint whole.
inline bool CheckpointBody(std::string_view bytes, std::string_view magic, std::string_view& body) {
  if (bytes.size() < magic.size() + kFingerprintBytes || bytes.substr(0, magic.size()) != magic) return false;
  body = bytes.substr(0, bytes.size() - kFingerprintBytes);
  CheckpointReader own{bytes.substr(body.size()), true, {}};
  if (!SameFingerprint(own.GetFingerprint(), FingerprintOf(body))) return false;
  body.remove_prefix(magic.size());
  return true;
}

#endif  // NELVAS_REVIEWS_CHECKPOINT_BYTES_H_
