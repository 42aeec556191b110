#include "reviews/word_schedule.h"

#include <algorithm>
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

void ApplyToWord(const MemoryModel& model, ScheduledWord& word, const ReviewFields& review) {
  if (word.Source != MemorySource::kReviewed) {
    word.Source = MemorySource::kReviewed;
    word.Memory = WordMemory{};
    if (review.LevelBefore >= 2) {
      const int64_t interval = IntervalOf(model, StabilityOfLevel(review.LevelBefore));
      word.Memory = MemoryOfLevel(model, review.LevelBefore, review.Day - interval);
    }
  }
  ApplyReview(model, word.Memory, review.Right, review.Day);
}

// The day a word comes due; an estimate without a known drill is due at once.
int64_t DueDayOf(const ScheduledWord& word, int64_t day) {
  return word.Memory.DueDay == kNoDay ? day : word.Memory.DueDay;
}

}  // namespace

void StartSchedule(WordSchedule& schedule, const MemoryModel& model) {
  schedule = WordSchedule{};
  schedule.Model = model;
}

void AddScheduledPair(WordSchedule& schedule, int32_t record, std::string_view stored_esperanto,
                      std::string_view stored_german, int level_de, int level_ed) {
  ScheduledPair pair{record, "", {-1, -1, -1}};
  std::string word;
  AppendLoggedEsperanto(word, stored_esperanto);
  AppendEscapedReviewText(pair.Words, word);
  pair.Words += '\t';
  word.clear();
  AppendLoggedGerman(word, stored_german);
  AppendEscapedReviewText(pair.Words, word);
  const auto level_or_none = [](int level) { return static_cast<int8_t>(level >= 0 && level <= 9 ? level : -1); };
  pair.Levels[1] = level_or_none(level_de);
  pair.Levels[2] = level_or_none(level_ed);
  const int32_t index = static_cast<int32_t>(schedule.Pairs.size());
  schedule.SameWords.push_back(-1);
  auto [place, added] = schedule.FirstOfWords.try_emplace(pair.Words, index);
  if (!added) {
    int32_t last = place->second;
    while (schedule.SameWords[last] >= 0) last = schedule.SameWords[last];
    schedule.SameWords[last] = index;
  }
  schedule.Pairs.push_back(std::move(pair));
  schedule.Words.push_back(ScheduledWord{WordMemory{}, MemorySource::kNew});
  schedule.Words.push_back(ScheduledWord{WordMemory{}, MemorySource::kNew});
}

bool ApplyLoggedReview(WordSchedule& schedule, const ReviewFields& review) {
  // The two words stand side by side in the line, a tab between them, as
  // the pair's key holds them.
  const std::string_view words(review.Esperanto.data(),
                               size_t(review.German.data() + review.German.size() - review.Esperanto.data()));
  const auto place = schedule.FirstOfWords.find(words);
  if (place == schedule.FirstOfWords.end()) return false;
  for (int32_t pair = place->second; pair >= 0; pair = schedule.SameWords[pair]) {
    ApplyToWord(schedule.Model, schedule.Words[2 * size_t(pair) + review.Direction - 1], review);
  }
  return true;
}

LevelDrillDays NoLevelDrills() {
  LevelDrillDays drills;
  for (auto& direction : drills.Days) std::fill(std::begin(direction), std::end(direction), kNoDay);
  return drills;
}

void EstimateUnreviewedWords(WordSchedule& schedule, const LevelDrillDays& drills, int64_t today) {
  for (size_t pair = 0; pair < schedule.Pairs.size(); ++pair) {
    for (int direction = 1; direction <= 2; ++direction) {
      ScheduledWord& word = schedule.Words[2 * pair + direction - 1];
      const int level = schedule.Pairs[pair].Levels[direction];
      if (level <= 0) {
        word.Source = MemorySource::kNew;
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

std::vector<DueWord> WordsDueBy(const WordSchedule& schedule, int64_t day) {
  std::vector<DueWord> due;
  for (int32_t pair = 0; pair < int32_t(schedule.Pairs.size()); ++pair) {
    for (int direction = 1; direction <= 2; ++direction) {
      const ScheduledWord& word = WordOf(schedule, pair, direction);
      if (word.Source == MemorySource::kNew || DueDayOf(word, day) > day) continue;
      due.push_back(DueWord{pair, int8_t(direction), PredictedRecall(schedule.Model, word.Memory, day)});
    }
  }
  std::sort(due.begin(), due.end(), [&](const DueWord& a, const DueWord& b) {
    const auto key = [&](const DueWord& w) {
      return std::tuple(w.Recall, DueDayOf(WordOf(schedule, w.Pair, w.Direction), day), schedule.Pairs[w.Pair].Record,
                        w.Direction);
    };
    return key(a) < key(b);
  });
  return due;
}
