#include "reviews/review_checkpoint.h"

#include <cstring>
#include <type_traits>

namespace {

constexpr std::string_view kMagic = "nelvas reviews checkpoint\n";
constexpr uint32_t kFormat = 4;
constexpr uint32_t kOrderMark = 0x01020304;

template <typename Number>
void Put(std::string& out, Number number) {
  static_assert(std::is_trivially_copyable_v<Number>);
  out.append(reinterpret_cast<const char*>(&number), sizeof number);
}

void PutText(std::string& out, std::string_view text) {
  Put(out, uint32_t(text.size()));
  out += text;
}

void PutFingerprint(std::string& out, const LogFingerprint& fingerprint) {
  for (const uint64_t lane : fingerprint.Lanes) Put(out, lane);
  Put(out, fingerprint.Length);
  out.append(reinterpret_cast<const char*>(fingerprint.Pending), sizeof fingerprint.Pending);
}

// A memory with its due day settled, so that a reading from the
// checkpoint need not work it out again (three stabilities a word). What
// the memory held before its last review served only to find that day,
// and a review after the checkpoint starts from the memory itself.
void PutMemory(std::string& out, const MemoryModel& model, WordMemory memory) {
  SettleDueDay(model, memory);
  Put(out, memory.DueDay);
  Put(out, memory.Stability);
  Put(out, memory.Difficulty);
  Put(out, memory.LastDay);
  Put(out, memory.Reviews);
}

// Takes the bytes of a checkpoint from the front, refusing to run past its end.
struct CheckpointReader {
  std::string_view Left;  // the bytes not yet taken
  bool Whole = true;      // false once a value ran past the end

  template <typename Number>
  Number Get() {
    Number number{};
    if (Left.size() < sizeof number) {
      Whole = false;
      Left = {};
      return number;
    }
    std::memcpy(&number, Left.data(), sizeof number);
    Left.remove_prefix(sizeof number);
    return number;
  }

  std::string_view GetText() {
    const uint32_t length = Get<uint32_t>();
    if (Left.size() < length) {
      Whole = false;
      Left = {};
      return {};
    }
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

  WordMemory GetMemory() {
    WordMemory memory;
    memory.DueDay = Get<int64_t>();
    memory.Stability = Get<double>();
    memory.Difficulty = Get<double>();
    memory.LastDay = Get<int64_t>();
    memory.Reviews = Get<uint32_t>();
    return memory;
  }
};

// The fingerprint of a checkpoint's own bytes.
LogFingerprint FingerprintOf(std::string_view bytes) {
  LogFingerprint fingerprint = StartFingerprint();
  TakeIntoFingerprint(fingerprint, bytes);
  return fingerprint;
}

void PutWords(std::string& out, const WordSchedule& schedule) {
  Put(out, uint32_t(schedule.FirstPairs.size()));
  for (const int32_t pair : schedule.FirstPairs) {
    PutText(out, WordsOfPair(schedule, schedule.Pairs[size_t(pair)]));
    uint8_t reviewed = 0;
    for (int direction = 1; direction <= 2; ++direction) {
      if (WordOf(schedule, pair, direction).Source == MemorySource::kReviewed) reviewed |= uint8_t(1u << direction);
    }
    Put(out, reviewed);
    for (int direction = 1; direction <= 2; ++direction) {
      if (reviewed & (1u << direction)) PutMemory(out, schedule.Model, WordOf(schedule, pair, direction).Memory);
    }
  }
}

// Gives every pair with the words of `first` the memory of `direction`.
void GiveMemory(WordSchedule& schedule, int32_t first, int direction, const WordMemory& memory) {
  for (int32_t pair = first; pair >= 0; pair = schedule.SameWords[size_t(pair)]) {
    schedule.Words[2 * size_t(pair) + size_t(direction) - 1] = ScheduledWord{memory, MemorySource::kReviewed};
  }
}

void ForgetMemories(WordSchedule& schedule) {
  for (ScheduledWord& word : schedule.Words) word = ScheduledWord{WordMemory{}, MemorySource::kNew};
}

}  // namespace

std::string EncodeCheckpoint(const ReviewCheckpoint& head, const WordSchedule& schedule) {
  std::string out(kMagic);
  out.reserve(schedule.WordsBytes.size() + schedule.FirstPairs.size() * 80 + 4096);
  Put(out, kFormat);
  Put(out, kOrderMark);
  PutText(out, head.Key);
  Put(out, head.RetentionBits);
  Put(out, head.Device);
  Put(out, head.Inode);
  Put(out, uint32_t(head.Prefix.Whole.size()));
  for (const LogFingerprint& segment : head.Prefix.Whole) PutFingerprint(out, segment);
  PutFingerprint(out, head.Prefix.Last);
  for (const long count : {head.Reading.Lines, head.Reading.DamagedLines, head.Reading.FirstDamagedLine,
                           head.Reading.Reviews, head.TableLines}) {
    Put(out, int64_t(count));
  }
  Put(out, head.LatestDay);
  Put(out, uint32_t(head.Names.size()));
  for (const auto& [name, ours] : head.Names) {
    PutText(out, name);
    Put(out, uint8_t(ours ? 1 : 0));
  }
  PutWords(out, schedule);
  PutFingerprint(out, FingerprintOf(out));
  return out;
}

bool DecodeCheckpoint(std::string_view bytes, ReviewCheckpoint& head, std::string_view& words) {
  constexpr size_t kFingerprintBytes = kFingerprintLanes * 8 + 8 + kFingerprintBlock;
  if (bytes.size() < kMagic.size() + kFingerprintBytes || bytes.substr(0, kMagic.size()) != kMagic) return false;
  const std::string_view body = bytes.substr(0, bytes.size() - kFingerprintBytes);
  CheckpointReader own{bytes.substr(body.size())};
  if (!SameFingerprint(own.GetFingerprint(), FingerprintOf(body))) return false;
  CheckpointReader in{body.substr(kMagic.size())};
  if (in.Get<uint32_t>() != kFormat || in.Get<uint32_t>() != kOrderMark) return false;
  head.Key = std::string(in.GetText());
  head.RetentionBits = in.Get<uint64_t>();
  head.Device = in.Get<uint64_t>();
  head.Inode = in.Get<uint64_t>();
  const uint32_t segments = in.Get<uint32_t>();
  head.Prefix.Whole.clear();
  for (uint32_t n = 0; n < segments && in.Whole; ++n) head.Prefix.Whole.push_back(in.GetFingerprint());
  head.Prefix.Last = in.GetFingerprint();
  long* counts[] = {&head.Reading.Lines, &head.Reading.DamagedLines, &head.Reading.FirstDamagedLine,
                    &head.Reading.Reviews, &head.TableLines};
  for (long* count : counts) *count = long(in.Get<int64_t>());
  head.LatestDay = in.Get<int64_t>();
  const uint32_t names = in.Get<uint32_t>();
  head.Names.clear();
  for (uint32_t n = 0; n < names && in.Whole; ++n) {
    const std::string_view name = in.GetText();
    head.Names.emplace_back(std::string(name), in.Get<uint8_t>() != 0);
  }
  words = in.Left;
  return in.Whole;
}

bool TakeCheckpointWords(std::string_view words, WordSchedule& schedule) {
  CheckpointReader in{words};
  const uint32_t count = in.Get<uint32_t>();
  std::vector<uint8_t> found(schedule.Pairs.size(), 0);
  size_t distinct_found = 0;
  size_t next = 0;  // the distinct words expected next: a table unchanged holds them in the same order
  for (uint32_t n = 0; n < count && in.Whole; ++n) {
    const std::string_view key = in.GetText();
    int32_t first = -1;
    if (next < schedule.FirstPairs.size() && WordsOfPair(schedule, schedule.Pairs[size_t(schedule.FirstPairs[next])]) == key) {
      first = schedule.FirstPairs[next++];
    } else {
      first = PairOfWords(schedule, key);
    }
    const uint8_t reviewed = in.Get<uint8_t>();
    for (int direction = 1; direction <= 2; ++direction) {
      if (!(reviewed & (1u << direction))) continue;
      const WordMemory memory = in.GetMemory();
      if (first >= 0) GiveMemory(schedule, first, direction, memory);
    }
    if (first >= 0 && !found[size_t(first)]) {
      found[size_t(first)] = 1;
      ++distinct_found;
    }
  }
  if (in.Whole && in.Left.empty() && distinct_found == schedule.FirstPairs.size()) return true;
  ForgetMemories(schedule);
  return false;
}
