// history's two drawings of the days of a table: a chart for the terminal
// and an SVG picture for a browser, written by hand.
#ifndef NELVAS_TOOL_HISTORY_HISTORY_CHART_H_
#define NELVAS_TOOL_HISTORY_HISTORY_CHART_H_

#include <string>
#include <vector>

#include "tool/history/history_days.h"

// One row per day: the date, then per direction a bar of the words on
// levels 1-3 ("░"), 4-6 ("▒") and 7-9 ("█"), their counts and the answers
// right and wrong ("+12 -3"). The chart fits in `columns` (a terminal's
// width): both directions side by side where they fit with bars of ten
// cells or more, else one direction below the other.
std::string DrawHistoryChart(const std::vector<HistoryDay>& days, int columns);

// The SVG picture: above, the words on each band of levels in each
// direction per day (six lines); below, the answers right and wrong per day
// in each direction (four lines). Vertical axes with round ticks and light
// gridlines, one circle per day on each line, dates on the horizontal axis,
// a legend. A single day shows its two directions side by side. `title` is
// plain text.
std::string DrawHistorySvg(const std::vector<HistoryDay>& days, const std::string& title);

#endif  // NELVAS_TOOL_HISTORY_HISTORY_CHART_H_
