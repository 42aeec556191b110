/*
 * Times two pieces of work against each other and turns the outcome into printed rows and an exit
 * code. TimeInterleaved gives the medians that ReportRatio prints, while ReportFigure takes a
 * verdict its caller has already reached. Both add the name of a missed row to the caller's
 * GoalReport, so FinishReport has to come after the last row.
 */
#include "tests/bench/goal_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

double MillisecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

// Sorts its own copy, so the caller's order stays. An even count averages the middle two: 4, 1, 3,
// 2 gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

PairedMedians TimeInterleaved(int pairs, const std::function<void()>& ours, const std::function<void()>& theirs,
                              const std::function<void()>& before_ours) {
  std::vector<double> our_ms, their_ms, ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    // In odd pairs theirs runs between this set-up and ours, so it must leave the set-up intact.
    if (before_ours) before_ours();
    double a = 0, b = 0;
    if (pair % 2 == 0) {
      a = MillisecondsOf(ours);
      b = MillisecondsOf(theirs);
    } else {
      b = MillisecondsOf(theirs);
      a = MillisecondsOf(ours);
    }
    our_ms.push_back(a);
    their_ms.push_back(b);
    ratios.push_back(a / b);
  }
  return {Median(our_ms), Median(their_ms), Median(ratios), pairs};
}

void ReportRatio(GoalReport& report, const std::string& name, const PairedMedians& times,
                 const std::string& versus, double goal) {
  char verdict[64] = "(no goal: for reference)";
  if (goal > 0) {
    // The unrounded ratio decides: 1.204 against a goal of 1.2 prints as 1.20x and still misses.
    const bool met = times.Ratio <= goal;
    std::snprintf(verdict, sizeof verdict, "goal <= %.2fx  %s", goal, Verdict(met));
    if (!met) report.Missed.push_back(name);
  }
  std::printf("  %-48s %8.2f ms  %-20s %8.2f ms  %5.2fx  %s\n", name.c_str(), times.OursMs, versus.c_str(),
              times.TheirsMs, times.Ratio, verdict);
}

void ReportFigure(GoalReport& report, const std::string& name, const std::string& figure,
                  const std::string& goal, bool met) {
  if (!met) report.Missed.push_back(name);
  std::printf("  %-48s %-48s goal %s  %s\n", name.c_str(), figure.c_str(), goal.c_str(), Verdict(met));
}

int FinishReport(const GoalReport& report) {
  std::string missed;
  for (const std::string& name : report.Missed) missed += (missed.empty() ? "" : ", ") + name;
  std::printf("goals missed: %s\n", missed.empty() ? "none" : missed.c_str());
  std::fflush(stdout);
  return report.Missed.empty() ? 0 : 1;
}
