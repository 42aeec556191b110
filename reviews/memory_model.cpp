/*
 * Works out a word's stability and difficulty after each review, and the day it is due next.
 * ApplyReview moves the memory on and keeps the state before it in a MemoryBefore; SettleDueDay
 * then works out the last review again from that state, for the neighbouring grades too, to find
 * the interval. Reviews are therefore applied in order, and the due day is settled after the last.
 * The rounding steps are part of the formulas: moving one can change a due day.
 */
#include "reviews/memory_model.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "reviews/math_library.h"

namespace {

// ts-fsrs 5.4.2, generatorParameters().w.
constexpr double kDefaultWeights[kMemoryWeights] = {
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

// The floor keeps a reviewed word's stability above 0, the value that marks a word without a
// review.
constexpr double kSmallestStability = 1e-3;
constexpr double kLargestStability = 36500;
constexpr int kAgain = 1, kHard = 2, kGood = 3, kEasy = 4;

// The math library's own calls, opened on first use (math_library.h).
double Exp(double x) { return MathLibrary().Exp(x); }
double Pow(double x, double y) { return MathLibrary().Pow(x, y); }

// Rounded to 8 decimals, halves upwards, as JavaScript's Math.round does.
double Round8(double value) { return std::floor(value * 1e8 + 0.5) / 1e8; }

// With 0 days elapsed the base is 1 and so is the recall; with as many days as the stability it is
// about 0.9.
double ForgettingCurve(const MemoryModel& model, double elapsed_days, double stability) {
  return Round8(Pow(1 + model.Factor * elapsed_days / stability, model.Decay));
}

// Not clamped here: Easy gives about -4.77, which NextDifficulty uses as it is, while a first
// review's difficulty is clamped by the caller.
double InitialDifficulty(const MemoryModel& model, int grade) {
  const double* w = model.Weights;
  return Round8(w[4] - Exp((grade - 1) * w[5]) + 1);
}

// Grades count from 1, so the first four weights are the starting stabilities: 0.212 for Again,
// 2.3065 for Good.
double InitialStability(const MemoryModel& model, int grade) { return std::max(model.Weights[grade - 1], 0.1); }

double NextDifficulty(const MemoryModel& model, double difficulty, int grade) {
  const double* w = model.Weights;
  // Good makes delta 0, so only the slight pull towards Easy's starting value is left. Again makes
  // it about 6.04; at difficulty 5 that is scaled by 5/9 and leads to about 8.34. The scaling
  // shrinks the step as difficulty nears 10.
  const double delta = -w[6] * (grade - 3);
  const double damped = difficulty + Round8(delta * (10 - difficulty) / 9);
  const double reverted = Round8(w[7] * InitialDifficulty(model, kEasy) + (1 - w[7]) * damped);
  return std::clamp(reverted, 1.0, 10.0);
}

double RecallStability(const MemoryModel& model, double d, double s, double r, int grade) {
  const double* w = model.Weights;
  const double hard_penalty = grade == kHard ? w[15] : 1;
  const double easy_bonus = grade == kEasy ? w[16] : 1;
  // On the day of the last review r is 1, Exp(0) - 1 is 0 and the stability does not grow; the
  // further r has fallen, the more a right answer adds.
  const double grown =
      s * (1 + Exp(w[8]) * (11 - d) * Pow(s, -w[9]) * (Exp((1 - r) * w[10]) - 1) * hard_penalty * easy_bonus);
  return Round8(std::clamp(grown, kSmallestStability, kLargestStability));
}

// After a lapse; never above the stability before it.
double ForgetStability(const MemoryModel& model, double d, double s, double r) {
  const double* w = model.Weights;
  const double after =
      Round8(std::clamp(w[11] * Pow(d, -w[12]) * (Pow(s + 1, w[13]) - 1) * Exp((1 - r) * w[14]),
                        kSmallestStability, kLargestStability));
  return std::min(std::max(Round8(s), kSmallestStability), after);
}

// The stability after a review of `grade`, `elapsed` days after the last.
double StabilityAfter(const MemoryModel& model, const WordMemory& memory, int64_t elapsed, int grade) {
  if (memory.Stability == 0) return InitialStability(model, grade);
  const double r = ForgettingCurve(model, double(elapsed), memory.Stability);
  if (grade == kAgain) return ForgetStability(model, memory.Difficulty, memory.Stability, r);
  return RecallStability(model, memory.Difficulty, memory.Stability, r, grade);
}

// The interval of the grade given: the intervals of Again, Hard and Good
// are kept apart by a day at least, as the reference scheduler keeps them.
int64_t ScheduledInterval(const MemoryModel& model, const WordMemory& memory, int64_t elapsed, bool right) {
  // A first right answer at retention 0.90 shows the spacing: Again and Hard both come to 1 day,
  // Hard is pushed to 2, and Good, 2 days by its stability of 2.3065, becomes 3. A first wrong
  // answer gives 1.
  int64_t again = IntervalOf(model, StabilityAfter(model, memory, elapsed, kAgain));
  int64_t hard = IntervalOf(model, StabilityAfter(model, memory, elapsed, kHard));
  again = std::min(again, hard);
  if (!right) return again;
  hard = std::max(hard, again + 1);
  return std::max(IntervalOf(model, StabilityAfter(model, memory, elapsed, kGood)), hard + 1);
}

}  // namespace

MemoryModel DefaultMemoryModel(double retention) {
  MemoryModel model{};
  std::copy(std::begin(kDefaultWeights), std::end(kDefaultWeights), model.Weights);
  model.DesiredRetention = retention;
  // Factor needs Decay, and IntervalModifier needs both, so the order matters. At retention 0.90
  // the modifier comes to about 1 and the interval is the rounded stability; a lower retention
  // makes it longer.
  model.Decay = -model.Weights[20];
  model.Factor = Round8(Exp(Pow(model.Decay, -1) * std::log(0.9)) - 1);
  model.IntervalModifier = Round8((Pow(retention, 1 / model.Decay) - 1) / model.Factor);
  model.MaximumInterval = 36500;
  return model;
}

int64_t IntervalOf(const MemoryModel& model, double stability) {
  const double days = std::floor(stability * model.IntervalModifier + 0.5);
  // Limited while still a double, so that the cast is in range.
  return static_cast<int64_t>(std::min(std::max(1.0, days), double(model.MaximumInterval)));
}

double FirstGoodDifficulty(const MemoryModel& model) { return std::clamp(InitialDifficulty(model, kGood), 1.0, 10.0); }

void ApplyReview(const MemoryModel& model, WordMemory& memory, MemoryBefore& before, bool right, int64_t day) {
  const int grade = right ? kGood : kAgain;
  const bool first = memory.Stability == 0;
  // kNoDay is INT64_MIN and must not enter the subtraction, which would overflow.
  const int64_t elapsed = first || memory.LastDay == kNoDay ? 0 : std::max<int64_t>(0, day - memory.LastDay);
  before.Stability = memory.Stability;
  before.Difficulty = memory.Difficulty;
  before.Elapsed = static_cast<int32_t>(std::min<int64_t>(elapsed, INT32_MAX));
  before.Right = right;
  // Worked out before Difficulty changes, since the formulas take the difficulty from before the
  // review.
  const double stability = StabilityAfter(model, memory, elapsed, grade);
  memory.Difficulty = first ? std::clamp(InitialDifficulty(model, grade), 1.0, 10.0)
                            : NextDifficulty(model, memory.Difficulty, grade);
  memory.Stability = stability;
  memory.LastDay = memory.LastDay == kNoDay ? day : std::max(day, memory.LastDay);
  memory.DueDay = kNoDay;  // settled once the last review is in
  ++memory.Reviews;
}

void SettleDueDay(const MemoryModel& model, WordMemory& memory, const MemoryBefore& before) {
  // A memory whose due day is known keeps it, whatever `before` holds.
  if (memory.Reviews == 0 || memory.DueDay != kNoDay) return;  // settled already
  // Stability and difficulty are all that ScheduledInterval reads of a memory.
  WordMemory previous;
  previous.Stability = before.Stability;
  previous.Difficulty = before.Difficulty;
  memory.DueDay = memory.LastDay + ScheduledInterval(model, previous, before.Elapsed, before.Right);
}

double PredictedRecall(const MemoryModel& model, const WordMemory& memory, int64_t day) {
  if (memory.Stability <= 0) return 0;
  // Without a last day no elapsed time can be found, so the word is taken to stand at the recall
  // at which it falls due.
  if (memory.LastDay == kNoDay) return model.DesiredRetention;
  return ForgettingCurve(model, double(std::max<int64_t>(0, day - memory.LastDay)), memory.Stability);
}
