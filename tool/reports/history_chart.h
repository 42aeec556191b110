// history's two drawings of the days of a table: a chart for the terminal
// and an SVG picture for a browser, written by hand.
#ifndef NELVAS_TOOL_REPORTS_HISTORY_CHART_H_
#define NELVAS_TOOL_REPORTS_HISTORY_CHART_H_

#include <string>
#include <vector>

#include "tool/reports/history_days.h"

// One row per day: the date, then per direction a bar of the words on
// levels 1-3 ("░"), 4-6 ("▒") and 7-9 ("█") side by side, their counts and
// the answers right and wrong ("+12 -3").
std::string DrawHistoryChart(const std::vector<HistoryDay>& days, int bar_width);

// The SVG picture: above, the words on each band of levels in each
// direction per day (six lines); below, the answers right and wrong per day
// in both directions together (two lines). One circle per day on each line,
// dates on the horizontal axis, a legend. `title` is plain text.
std::string DrawHistorySvg(const std::vector<HistoryDay>& days, const std::string& title);

// Text made safe inside an XML element or attribute.
std::string XmlEscaped(const std::string& text);

#endif  // NELVAS_TOOL_REPORTS_HISTORY_CHART_H_
