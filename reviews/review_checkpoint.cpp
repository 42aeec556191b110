#include "reviews/review_checkpoint.h"

#include <algorithm>
#include <cstring>

#include "reviews/checkpoint_bytes.h"

namespace {

constexpr std::string_view kMagic = "nelvas reviews checkpoint\n";  // as kReviewCheckpointMagic
constexpr uint32_t kFormat = 5;

// A memory with its due day settled, so that a reading from the
// checkpoint need not work it out again (three stabilities a word). What
// the memory held before its last review served only to find that day,
// and a review after the checkpoint starts from the memory itself.
void PutMemory(std::string& out, const MemoryModel& model, WordMemory memory, const MemoryBefore& before) {
  SettleDueDay(model, memory, before);
  PutNumber(out, memory.DueDay);
  PutNumber(out, memory.Stability);
  PutNumber(out, memory.Difficulty);
  PutNumber(out, memory.LastDay);
  PutNumber(out, memory.Reviews);
}

WordMemory GetMemory(CheckpointReader& in) {
  WordMemory memory;
  memory.DueDay = in.Get<int64_t>();
  memory.Stability = in.Get<double>();
  memory.Difficulty = in.Get<double>();
  memory.LastDay = in.Get<int64_t>();
  memory.Reviews = in.Get<uint32_t>();
  return memory;
}

void PutWords(std::string& out, const WordSchedule& schedule) {
  PutNumber(out, uint32_t(schedule.FirstPairs.size()));
  for (const int32_t pair : schedule.FirstPairs) {
    PutText(out, WordsOfPair(schedule, schedule.Pairs[size_t(pair)]));
    uint8_t reviewed = 0;
    for (int direction = 1; direction <= 2; ++direction) {
      if (WordOf(schedule, pair, direction).Source == MemorySource::kReviewed) reviewed |= uint8_t(1u << direction);
    }
    PutNumber(out, reviewed);
    for (int direction = 1; direction <= 2; ++direction) {
      if (reviewed & (1u << direction)) {
        PutMemory(out, schedule.Model, WordOf(schedule, pair, direction).Memory,
                  BeforeOfWord(schedule, 2 * size_t(pair) + size_t(direction) - 1));
      }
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

// Gives the pairs the memories in `words` when these hold the table's words
// pair by pair in its order, as the checkpoint of a table unchanged since
// does when its pairs have distinct words: the pairs are then distinct, as
// a checkpoint's words are, and linked without a look-up of each. False,
// with no memory given, otherwise.
bool TakeWordsInTableOrder(CheckpointReader in, WordSchedule& schedule) {
  const size_t pairs = schedule.Pairs.size();
  if (in.Get<uint32_t>() != pairs) return false;
  for (size_t pair = 0; pair < pairs && in.Whole; ++pair) {
    if (in.GetText() != WordsOfPair(schedule, schedule.Pairs[pair])) {
      ForgetMemories(schedule);
      return false;
    }
    const uint8_t reviewed = in.Get<uint8_t>();
    for (int direction = 1; direction <= 2; ++direction) {
      if (!(reviewed & (1u << direction))) continue;
      schedule.Words[2 * pair + size_t(direction) - 1] = ScheduledWord{GetMemory(in), MemorySource::kReviewed};
    }
  }
  if (!in.Whole || !in.AtEnd()) {
    ForgetMemories(schedule);
    return false;
  }
  schedule.FirstPairs.resize(pairs);
  for (size_t pair = 0; pair < pairs; ++pair) schedule.FirstPairs[pair] = int32_t(pair);
  std::fill(schedule.SameWords.begin(), schedule.SameWords.end(), -1);
  schedule.PairsLinked = true;
  return true;
}

}  // namespace

const std::string_view kReviewCheckpointMagic = kMagic;

std::string EncodeCheckpoint(const ReviewCheckpoint& head, const WordSchedule& schedule) {
  std::string out(kMagic);
  out.reserve(schedule.WordsBytes.size() + schedule.FirstPairs.size() * 80 + 4096);
  PutNumber(out, kFormat);
  PutNumber(out, kCheckpointOrderMark);
  PutText(out, head.Key);
  PutNumber(out, head.RetentionBits);
  PutNumber(out, head.Device);
  PutNumber(out, head.Inode);
  PutNumber(out, head.Modified);
  PutNumber(out, head.Changed);
  PutNumber(out, uint8_t(head.Settled ? 1 : 0));
  PutSegments(out, head.Prefix);
  for (const long count : {head.Reading.Lines, head.Reading.DamagedLines, head.Reading.FirstDamagedLine,
                           head.Reading.Reviews, head.TableLines}) {
    PutNumber(out, int64_t(count));
  }
  PutNumber(out, head.LatestDay);
  PutNumber(out, uint32_t(head.Names.size()));
  for (const auto& [name, ours] : head.Names) {
    PutText(out, name);
    PutNumber(out, uint8_t(ours ? 1 : 0));
  }
  PutWords(out, schedule);
  PutOwnFingerprint(out);
  return out;
}

bool DecodeCheckpoint(CheckpointReader& in, ReviewCheckpoint& head) {
  if (in.Get<uint32_t>() != kFormat || in.Get<uint32_t>() != kCheckpointOrderMark) return false;
  head.Key = std::string(in.GetText());
  head.RetentionBits = in.Get<uint64_t>();
  head.Device = in.Get<uint64_t>();
  head.Inode = in.Get<uint64_t>();
  head.Modified = in.Get<int64_t>();
  head.Changed = in.Get<int64_t>();
  head.Settled = in.Get<uint8_t>() == 1;
  head.Prefix = in.GetSegments();
  long* counts[] = {&head.Reading.Lines, &head.Reading.DamagedLines, &head.Reading.FirstDamagedLine,
                    &head.Reading.Reviews, &head.TableLines};
  for (long* count : counts) *count = long(in.Get<int64_t>());
  head.LatestDay = in.Get<int64_t>();
  const uint32_t names = in.Get<uint32_t>();
  head.Names.clear();
  for (uint32_t n = 0; n < names && in.Whole; ++n) {
    std::string name(in.GetText());  // taken before the next value, which may read on over it
    head.Names.emplace_back(std::move(name), in.Get<uint8_t>() != 0);
  }
  return in.Whole;
}

bool TakeCheckpointWords(const CheckpointWords& words, WordSchedule& schedule) {
  if (!schedule.PairsLinked && TakeWordsInTableOrder(words(), schedule)) return true;
  IndexScheduledPairs(schedule);
  CheckpointReader in = words();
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
      const WordMemory memory = GetMemory(in);
      if (first >= 0) GiveMemory(schedule, first, direction, memory);
    }
    if (first >= 0 && !found[size_t(first)]) {
      found[size_t(first)] = 1;
      ++distinct_found;
    }
  }
  if (in.Whole && in.AtEnd() && distinct_found == schedule.FirstPairs.size()) return true;
  ForgetMemories(schedule);
  return false;
}
