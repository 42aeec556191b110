// The drawing of stats: the words per level of both directions as
// horizontal bars, as plain text for a terminal.
#ifndef NELVAS_TOOL_REPORTS_LEVEL_BARS_H_
#define NELVAS_TOOL_REPORTS_LEVEL_BARS_H_

#include <string>

#include "tool/reports/pair_counts.h"

// A bar of `count` against the largest count `most`, at most `width`
// characters of "█"; a count above 0 gets at least one.
std::string Bar(uint32_t count, uint32_t most, int width);

// The whole stats text for the table named `path`: one row per level with
// each direction's count and bar, the totals, and the pairs to look at.
std::string DrawLevelBars(const std::string& path, const PairCounts& counts, int bar_width);

#endif  // NELVAS_TOOL_REPORTS_LEVEL_BARS_H_
