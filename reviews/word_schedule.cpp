#include "reviews/word_schedule.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace {

// The stability a level stands for: the days between drills of level k in
// the old ladder, 2^(k-1).
double StabilityOfLevel(int level) { return double(int64_t{1} << (level - 1)); }

// The memory of a word that climbed to `level` before the log began, as it
// stood on the day before `day` by the level's interval.
WordMemory MemoryOfLevel(const MemoryModel& model, int level, int64_t last_day) {
  WordMemory memory;
  memory.Stability = StabilityOfLevel(level);
  memory.Difficulty = FirstGoodDifficulty(model);
  memory.LastDay = last_day;
  memory.DueDay = last_day == kNoDay ? kNoDay : last_day + IntervalOf(model, memory.Stability);
  return memory;
}

void ApplyToWord(const MemoryModel& model, ScheduledWord& word, MemoryBefore& before, int64_t day, bool right,
                 int level_before) {
  if (word.Source != MemorySource::kReviewed) {
    word.Source = MemorySource::kReviewed;
    word.Memory = WordMemory{};
    if (level_before >= 2) {
      const int64_t interval = IntervalOf(model, StabilityOfLevel(level_before));
      word.Memory = MemoryOfLevel(model, level_before, day - interval);
    }
  }
  ApplyReview(model, word.Memory, before, right, day);
}

// The day a word comes due; an estimate without a known drill is due at once.
int64_t DueDayOf(const ScheduledWord& word, int64_t day) {
  return word.Memory.DueDay == kNoDay ? day : word.Memory.DueDay;
}

uint64_t HashOfWords(std::string_view words) { return std::hash<std::string_view>{}(words); }

std::string_view WordsInSlot(const WordSchedule& schedule, const WordsSlot& slot) {
  return std::string_view(schedule.WordsBytes).substr(slot.Offset, slot.Length);
}

// Room for the slots of `pairs` pairs, at most half of them taken.
void MakeRoom(WordSchedule& schedule, size_t pairs) {
  size_t slots = 16;
  while (slots < 2 * pairs) slots *= 2;
  if (slots <= schedule.FirstOfWords.size()) return;
  std::vector<WordsSlot> old(slots);
  old.swap(schedule.FirstOfWords);
  for (const WordsSlot& entry : old) {
    if (entry.Pair < 0) continue;
    const uint64_t hash = HashOfWords(WordsInSlot(schedule, entry));
    for (size_t slot = size_t(hash) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
      if (schedule.FirstOfWords[slot].Pair < 0) {
        schedule.FirstOfWords[slot] = entry;
        break;
      }
    }
  }
}

// The slot of `words`: the one holding them, or the free one where they go.
size_t SlotOf(const WordSchedule& schedule, std::string_view words, uint64_t hash) {
  const size_t mask = schedule.FirstOfWords.size() - 1;
  const uint32_t tag = uint32_t(hash >> 32);
  for (size_t slot = size_t(hash) & mask;; slot = (slot + 1) & mask) {
    const WordsSlot& entry = schedule.FirstOfWords[slot];
    if (entry.Pair < 0) return slot;
    if (entry.Tag == tag && entry.Length == words.size() &&
        std::memcmp(schedule.WordsBytes.data() + entry.Offset, words.data(), words.size()) == 0) {
      return slot;
    }
  }
}

// Whether `stored` reads the same in every code page and in the log: plain
// ASCII letters, digits, blanks and signs, without the "^" of the
// circumflex forms and the "\\" that the log escapes. Most words are.
bool IsPlainAscii(std::string_view stored) {
  for (const char c : stored) {
    if (c < 0x20 || c > 0x7E || c == '^' || c == '\\') return false;
  }
  return true;
}

// Appends a stored word as the log writes it: trimmed, in UTF-8, escaped.
void AppendWordAsLogged(std::string& out, CodePage page, std::string_view stored, bool esperanto) {
  const std::string_view trimmed = WithoutTrailingBlanks(stored);
  if (IsPlainAscii(trimmed)) {
    out += trimmed;
    return;
  }
  std::string word;
  if (esperanto) {
    AppendLoggedEsperanto(word, page, stored);
  } else {
    AppendLoggedGerman(word, page, stored);
  }
  AppendEscapedReviewText(out, word);
}

}  // namespace

void StartSchedule(WordSchedule& schedule, const MemoryModel& model, CodePage page) {
  schedule = WordSchedule{};
  schedule.Model = model;
  schedule.Page = page;
}

void AddScheduledPair(WordSchedule& schedule, int32_t record, std::string_view stored_esperanto,
                      std::string_view stored_german, int level_de, int level_ed) {
  std::string& words = schedule.WordsBytes;
  if (schedule.Words.capacity() < 2 * schedule.Pairs.capacity()) {
    // Room for every pair the caller said will come: memory reserved is
    // touched only as it fills, where growing by doubling touches twice
    // as much and copies it.
    const size_t pairs = schedule.Pairs.capacity();
    schedule.Words.reserve(2 * pairs);
    schedule.SameWords.reserve(pairs);
    words.reserve(pairs * 32);
  }
  const size_t start = words.size();
  AppendWordAsLogged(words, schedule.Page, stored_esperanto, true);
  const uint32_t esperanto_length = uint32_t(words.size() - start);
  words += '\t';
  AppendWordAsLogged(words, schedule.Page, stored_german, false);
  const auto level_or_none = [](int level) { return static_cast<int8_t>(level >= 0 && level <= 9 ? level : -1); };
  schedule.SameWords.push_back(-1);
  schedule.Pairs.push_back(ScheduledPair{record, uint32_t(start), uint32_t(words.size() - start), esperanto_length,
                                         {-1, level_or_none(level_de), level_or_none(level_ed)}});
  schedule.Words.push_back(ScheduledWord{WordMemory{}, MemorySource::kNew});
  schedule.Words.push_back(ScheduledWord{WordMemory{}, MemorySource::kNew});
  schedule.PairsLinked = false;
  schedule.LookUpBuilt = false;
}

void IndexScheduledPairs(WordSchedule& schedule) {
  if (schedule.LookUpBuilt) return;
  const size_t pairs = schedule.Pairs.size();
  const bool linking = !schedule.PairsLinked;
  // Linked already (by a checkpoint), only the first pairs of words are looked up.
  const std::vector<int32_t> every = linking ? std::vector<int32_t>() : schedule.FirstPairs;
  if (linking) {
    schedule.FirstPairs.clear();
    schedule.FirstPairs.reserve(pairs);
    std::fill(schedule.SameWords.begin(), schedule.SameWords.end(), -1);
  }
  const size_t count = linking ? pairs : every.size();
  const auto pair_at = [&](size_t n) { return linking ? int32_t(n) : every[n]; };
  schedule.FirstOfWords.clear();
  schedule.WordsFound = 0;
  MakeRoom(schedule, std::max<size_t>(count, 1));
  // The hashes first, in the order the words lie; then each slot, fetched
  // a few pairs ahead: the slots lie anywhere in a few megabytes.
  std::vector<uint64_t> hashes(count);
  for (size_t n = 0; n < count; ++n) hashes[n] = HashOfWords(WordsOfPair(schedule, schedule.Pairs[size_t(pair_at(n))]));
  const size_t mask = schedule.FirstOfWords.size() - 1;
  constexpr size_t kAhead = 8;
  std::vector<int32_t> last_of_words(pairs, -1);  // per first pair of its words, the last linked to it
  for (size_t n = 0; n < count; ++n) {
    if (n + kAhead < count) __builtin_prefetch(&schedule.FirstOfWords[size_t(hashes[n + kAhead]) & mask]);
    const int32_t pair = pair_at(n);
    const ScheduledPair& added = schedule.Pairs[size_t(pair)];
    const std::string_view words = WordsOfPair(schedule, added);
    WordsSlot& slot = schedule.FirstOfWords[SlotOf(schedule, words, hashes[n])];
    if (slot.Pair >= 0) {  // only while linking: a checkpoint's first pairs are distinct
      int32_t& last = last_of_words[size_t(slot.Pair)];
      schedule.SameWords[size_t(last >= 0 ? last : slot.Pair)] = pair;
      last = pair;
      continue;
    }
    slot = WordsSlot{uint32_t(hashes[n] >> 32), pair, added.WordsAt, added.WordsLength};
    ++schedule.WordsFound;
    if (linking) schedule.FirstPairs.push_back(pair);
  }
  schedule.PairsLinked = true;
  schedule.LookUpBuilt = true;
}

std::string_view WordsOfPair(const WordSchedule& schedule, const ScheduledPair& pair) {
  return std::string_view(schedule.WordsBytes).substr(pair.WordsAt, pair.WordsLength);
}

std::string_view EsperantoOfPair(const WordSchedule& schedule, const ScheduledPair& pair) {
  return WordsOfPair(schedule, pair).substr(0, pair.EsperantoLength);
}

std::string_view GermanOfPair(const WordSchedule& schedule, const ScheduledPair& pair) {
  return WordsOfPair(schedule, pair).substr(pair.EsperantoLength + 1);
}

int32_t PairOfWords(const WordSchedule& schedule, std::string_view words) {
  if (!schedule.LookUpBuilt) {
    std::fprintf(stderr, "PairOfWords before IndexScheduledPairs\n");  // a slip of the program's own, never of the input
    std::abort();
  }
  if (schedule.FirstOfWords.empty()) return -1;
  return schedule.FirstOfWords[SlotOf(schedule, words, HashOfWords(words))].Pair;
}

int32_t PairOfReview(const WordSchedule& schedule, const ReviewFields& review) {
  // The two words stand side by side in the line, a tab between them, as
  // the pair's key holds them.
  return PairOfWords(schedule, std::string_view(review.Esperanto.data(), size_t(review.German.data() +
                                                                                  review.German.size() -
                                                                                  review.Esperanto.data())));
}

void PrepareForReviews(WordSchedule& schedule) {
  if (schedule.Before.size() != schedule.Words.size()) schedule.Before.resize(schedule.Words.size());
}

const MemoryBefore& BeforeOfWord(const WordSchedule& schedule, size_t index) {
  static const MemoryBefore kNone{};
  return index < schedule.Before.size() ? schedule.Before[index] : kNone;
}

void ApplyReviewToPairs(WordSchedule& schedule, int32_t first_pair, int direction, int64_t day, bool right,
                        int level_before) {
  PrepareForReviews(schedule);
  for (int32_t pair = first_pair; pair >= 0; pair = schedule.SameWords[pair]) {
    const size_t word = 2 * size_t(pair) + size_t(direction) - 1;
    ApplyToWord(schedule.Model, schedule.Words[word], schedule.Before[word], day, right, level_before);
  }
}

bool ApplyLoggedReview(WordSchedule& schedule, const ReviewFields& review) {
  const int32_t first = PairOfReview(schedule, review);
  if (first < 0) return false;
  ApplyReviewToPairs(schedule, first, review.Direction, review.Day, review.Right, review.LevelBefore);
  return true;
}

LevelDrillDays NoLevelDrills() {
  LevelDrillDays drills;
  for (auto& direction : drills.Days) std::fill(std::begin(direction), std::end(direction), kNoDay);
  return drills;
}

void FinishSchedule(WordSchedule& schedule, const LevelDrillDays& drills, int64_t today) {
  for (size_t pair = 0; pair < schedule.Pairs.size(); ++pair) {
    for (int direction = 1; direction <= 2; ++direction) {
      ScheduledWord& word = schedule.Words[2 * pair + direction - 1];
      const int level = schedule.Pairs[pair].Levels[direction];
      if (level <= 0) {
        word.Source = MemorySource::kNew;
      } else if (word.Source == MemorySource::kReviewed) {
        SettleDueDay(schedule.Model, word.Memory, BeforeOfWord(schedule, 2 * pair + size_t(direction) - 1));
      } else if (word.Source != MemorySource::kReviewed) {
        const int64_t drilled = drills.Days[direction][level];
        word.Memory = MemoryOfLevel(schedule.Model, level, drilled == kNoDay || drilled > today ? kNoDay : drilled);
        word.Source = MemorySource::kEstimated;
      }
    }
  }
}

const ScheduledWord& WordOf(const WordSchedule& schedule, int32_t pair, int direction) {
  return schedule.Words[2 * size_t(pair) + direction - 1];
}

std::vector<DueWord> WordsDueUnsorted(const WordSchedule& schedule, int64_t day) {
  std::vector<DueWord> due;
  due.reserve(schedule.Words.size());  // touched only as far as it fills
  for (int32_t pair = 0; pair < int32_t(schedule.Pairs.size()); ++pair) {
    for (int direction = 1; direction <= 2; ++direction) {
      const ScheduledWord& word = WordOf(schedule, pair, direction);
      if (word.Source == MemorySource::kNew || DueDayOf(word, day) > day) continue;
      due.push_back(DueWord{PredictedRecall(schedule.Model, word.Memory, day), DueDayOf(word, day),
                            schedule.Pairs[size_t(pair)].Record, pair, int8_t(direction)});
    }
  }
  return due;
}

bool MoreOverdue(const DueWord& a, const DueWord& b) {
  return std::tie(a.Recall, a.DueDay, a.Record, a.Direction) < std::tie(b.Recall, b.DueDay, b.Record, b.Direction);
}

namespace {

// A word's place in MoreOverdue's order as two numbers: a recall of 0 to 1
// orders as its bits do, and a due day within 32 bits, the record and the
// direction fit in the second. A hundred thousand words sort by these in
// half the time they take by their four fields.
struct OrderKey {
  uint64_t Recall;  // the bits of the recall
  uint64_t Rest;    // the due day, the record and the direction
  uint32_t At;      // the word's place in the list unsorted
};

bool HasOrderKey(const DueWord& word) {
  return word.Recall >= 0 && word.Recall <= 1 && word.DueDay >= INT32_MIN && word.DueDay <= INT32_MAX &&
         word.Record >= 0 && (word.Direction == 1 || word.Direction == 2);
}

OrderKey OrderKeyOf(const DueWord& word, uint32_t at) {
  uint64_t recall = 0;
  std::memcpy(&recall, &word.Recall, sizeof recall);
  const uint64_t day = uint32_t(int32_t(word.DueDay)) ^ 0x80000000u;  // a day before 1970 first
  return OrderKey{recall, day << 32 | uint64_t(uint32_t(word.Record)) << 1 | uint64_t(word.Direction - 1), at};
}

}  // namespace

std::vector<DueWord> WordsDueBy(const WordSchedule& schedule, int64_t day) {
  std::vector<DueWord> due = WordsDueUnsorted(schedule, day);
  if (!std::all_of(due.begin(), due.end(), HasOrderKey)) {
    std::sort(due.begin(), due.end(), [](const DueWord& a, const DueWord& b) { return MoreOverdue(a, b); });
    return due;
  }
  std::vector<OrderKey> keys(due.size());
  for (size_t n = 0; n < due.size(); ++n) keys[n] = OrderKeyOf(due[n], uint32_t(n));
  std::sort(keys.begin(), keys.end(), [](const OrderKey& a, const OrderKey& b) {
    return a.Recall != b.Recall ? a.Recall < b.Recall : a.Rest < b.Rest;
  });
  std::vector<DueWord> sorted(due.size());
  for (size_t n = 0; n < keys.size(); ++n) sorted[n] = due[keys[n].At];
  return sorted;
}
