// What every benchmark of the programs' parts shares: timing two sides in
// interleaved pairs, and printing each figure beside its goal, with a last
// line that names the goals the run missed.
#ifndef NELVAS_TESTS_BENCH_GOAL_REPORT_H_
#define NELVAS_TESTS_BENCH_GOAL_REPORT_H_

#include <functional>
#include <string>
#include <vector>

// The medians of interleaved runs of two sides. Each pair runs one side and
// then the other, the first side alternating from pair to pair, so that a
// busy machine slows both alike; the ratio is the median of the pairs'
// ratios. `before_ours`, when given, runs untimed before each run of ours
// (to set up what it changes).
struct PairedMedians {
  double OursMs = 0;
  double TheirsMs = 0;
  double Ratio = 0;
  int Pairs = 0;
};

PairedMedians TimeInterleaved(int pairs, const std::function<void()>& ours, const std::function<void()>& theirs,
                              const std::function<void()>& before_ours = {});

double Median(std::vector<double> values);

// The goals of one benchmark program, and the ones it missed.
struct GoalReport {
  std::vector<std::string> Missed;
};

// A timed row: "name  ours ms  versus  theirs ms  ratio  goal <= G x  met".
// A goal of 0 prints the row for reference, without a goal.
void ReportRatio(GoalReport& report, const std::string& name, const PairedMedians& times,
                 const std::string& versus, double goal);

// A row of a figure that is not a time, with its goal in words.
void ReportFigure(GoalReport& report, const std::string& name, const std::string& figure,
                  const std::string& goal, bool met);

// Prints "goals missed: ..." (or "goals missed: none") on a line of its own
// and gives the program's exit code: 1 when a goal was missed.
int FinishReport(const GoalReport& report);

#endif  // NELVAS_TESTS_BENCH_GOAL_REPORT_H_
