// The memory model that schedules each word: FSRS-6 (the Free Spaced
// Repetition Scheduler), with the default weights of its reference
// implementation ts-fsrs 5.4.2, in its long-term form and without fuzz.
//
// A word's memory is its stability S (the days after which the chance of
// recalling it has fallen to 90%) and its difficulty D (1 to 10). The
// chance of recall t days after the last review is
//   R(t, S) = (1 + F * t / S) ^ C,  C = -w20, F = 0.9 ^ (1 / C) - 1,
// and the next review is due when R falls to the desired retention (0.90
// unless the learner chooses another). A right answer counts as "Good", a
// wrong one as "Again". Days are the learner's calendar dates: a review
// on the day of the last one updates S and D by the same formulas with
// zero days elapsed. The numbers are rounded as ts-fsrs rounds them, to 8
// decimals at the same steps, so that both give the same due days.
#ifndef NELVAS_REVIEWS_MEMORY_MODEL_H_
#define NELVAS_REVIEWS_MEMORY_MODEL_H_

#include <cstdint>

constexpr int kMemoryWeights = 21;
constexpr double kDefaultRetention = 0.90;
constexpr int64_t kNoDay = INT64_MIN;  // a day not known

// The model's fixed numbers, worked out once from weights and retention.
struct MemoryModel {
  double Weights[kMemoryWeights];  // w0 .. w20
  double DesiredRetention;         // the chance of recall at which a word is due, above 0 and at most 1
  double Decay;                    // C = -w20
  double Factor;                   // F, rounded to 8 decimals
  double IntervalModifier;         // the interval for S = 1, rounded to 8 decimals
  int MaximumInterval;             // days, 36500
};

// The model with ts-fsrs 5.4.2's default weights (its generatorParameters())
// and `retention` as the desired retention.
MemoryModel DefaultMemoryModel(double retention = kDefaultRetention);

// What the model knows of one word in one direction.
struct WordMemory {
  double Stability = 0;   // days; 0 before the first review
  double Difficulty = 0;  // 1 to 10; 0 before the first review
  int64_t LastDay = kNoDay;  // the day of the last review (days since 1970-01-01)
  int64_t DueDay = kNoDay;   // the day the next review is due, once SettleDueDay found it; kNoDay before
  uint32_t Reviews = 0;      // reviews applied
};

// What a memory was before its last review, from which that review's
// interval is found once every review is in: only the last review's
// interval matters, and it costs three more stabilities to find. Kept
// apart from the memory, since it is needed only while reviews are
// applied, and a hundred thousand memories taken from a checkpoint come
// with their due day found.
struct MemoryBefore {
  double Stability = 0;   // 0: the last review was the first
  double Difficulty = 0;  // the difficulty before it
  int32_t Elapsed = 0;    // the days from the review before to the last
  bool Right = false;     // the last verdict
};

// Applies a review on `day` (right: Good, wrong: Again). A day before the
// last review counts as the same day. The first review of a word whose
// Stability is 0 is its first review ever. DueDay waits for SettleDueDay.
// `before` gets what the memory was before it.
void ApplyReview(const MemoryModel& model, WordMemory& memory, MemoryBefore& before, bool right, int64_t day);
// Finds DueDay of a reviewed word from its last review and what the memory
// was `before` it, unless it is found already (ApplyReview unsettles it).
void SettleDueDay(const MemoryModel& model, WordMemory& memory, const MemoryBefore& before);
// The chance of recall on `day`, 0 to 1; for a day before the last review, 1.
double PredictedRecall(const MemoryModel& model, const WordMemory& memory, int64_t day);
// The days from a review until the next for stability `stability`, 1 at least.
int64_t IntervalOf(const MemoryModel& model, double stability);
// The difficulty of a word after a first "Good".
double FirstGoodDifficulty(const MemoryModel& model);

#endif  // NELVAS_REVIEWS_MEMORY_MODEL_H_
