// The terminal chart of history.
#include "tool/history/history_chart.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kBandCells[kLevelBands] = {"\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x88"};  // ░ ▒ █
constexpr const char* kDirectionHeadings[3] = {"", "D->E (German to Esperanto)", "E->D (Esperanto to German)"};
constexpr int kDateColumns = 12;    // "2024-05-01  "
constexpr int kWidestBar = 20;      // the bars side by side
constexpr int kWidestLoneBar = 40;  // a bar with the other direction below it
constexpr int kNarrowestBar = 10;   // below this the directions go one below the other
constexpr int kNumberColumns = 5;   // the narrowest column of a count

// How wide the chart's parts are: the bars, and the counts after them,
// each as wide as its largest number needs.
struct ChartLayout {
  int BarWidth;      // columns of one bar
  int BandColumns;   // columns of a band's count
  int RightColumns;  // columns of a day's right answers, after the "+"
  int WrongColumns;  // columns of a day's wrong answers, after the "-"
  bool Stacked;      // one direction below the other instead of side by side

  // The columns after a bar: " 1-3 4-6 7-9  +right -wrong".
  int NumbersWidth() const { return 3 * (1 + BandColumns) + 2 + 1 + RightColumns + 2 + WrongColumns; }
};

uint64_t DayTotal(const HistoryDay& day, int direction) {
  uint64_t total = 0;
  for (int band = 0; band < kLevelBands; ++band) total += day.Bands[direction][band];
  return total;
}

int DigitsOf(uint64_t value) { return static_cast<int>(std::to_string(value).size()); }

// The cells of `count` on a bar of `bar_width` for `most`: at least one for
// any count, never more than the bar.
int CellsOf(uint64_t count, uint64_t most, int bar_width) {
  if (most == 0 || count == 0) return 0;
  // Both below 2^18 for words of a table, so the product stays far from 2^64.
  const uint64_t cells = (std::min(count, most) * uint64_t(bar_width) + most / 2) / most;
  return static_cast<int>(std::clamp<uint64_t>(cells, 1, uint64_t(bar_width)));
}

// The bar of one direction on one day, `bar_width` columns wide with its padding.
std::string DirectionBar(const HistoryDay& day, int direction, uint64_t most, int bar_width) {
  std::string bar;
  int columns = 0;
  for (int band = 0; band < kLevelBands; ++band) {
    const int cells = std::min(CellsOf(day.Bands[direction][band], most, bar_width), bar_width - columns);
    for (int i = 0; i < cells; ++i) bar += kBandCells[band];
    columns += cells;
  }
  return bar + std::string(size_t(bar_width - columns), ' ');
}

std::string RightAligned(const std::string& text, int columns) {
  return std::string(size_t(std::max(0, columns - int(text.size()))), ' ') + text;
}

std::string LeftAligned(const std::string& text, int columns) {
  return text + std::string(size_t(std::max(0, columns - int(text.size()))), ' ');
}

std::string DirectionColumn(const HistoryDay& day, int direction, uint64_t most, const ChartLayout& layout) {
  std::string column = DirectionBar(day, direction, most, layout.BarWidth);
  for (int band = 0; band < kLevelBands; ++band) {
    column += " " + RightAligned(std::to_string(day.Bands[direction][band]), layout.BandColumns);
  }
  column += "  +" + LeftAligned(std::to_string(day.Right[direction]), layout.RightColumns);
  return column + " -" + LeftAligned(std::to_string(day.Wrong[direction]), layout.WrongColumns);
}

// The headings above a direction's column: its name over the bar, the
// bands over their counts.
std::string ColumnHeadings(const char* name, const ChartLayout& layout) {
  std::string headings = LeftAligned(name, layout.BarWidth);
  for (const char* band : kBandNames) headings += " " + RightAligned(band, layout.BandColumns);
  return headings + "  answers";
}

ChartLayout LayoutFor(const std::vector<HistoryDay>& days, int columns) {
  ChartLayout layout{kWidestBar, kNumberColumns, kNumberColumns, kNumberColumns, false};
  for (const HistoryDay& day : days) {
    for (int d = 1; d <= 2; ++d) {
      for (const uint32_t count : day.Bands[d]) layout.BandColumns = std::max(layout.BandColumns, DigitsOf(count));
      layout.RightColumns = std::max(layout.RightColumns, DigitsOf(day.Right[d]));
      layout.WrongColumns = std::max(layout.WrongColumns, DigitsOf(day.Wrong[d]));
    }
  }
  // Side by side: the date, then two bars with their counts, two apart.
  const int side_by_side_bar = (columns - kDateColumns - 2 - 2 * layout.NumbersWidth()) / 2;
  if (side_by_side_bar >= kNarrowestBar) {
    layout.BarWidth = std::min(kWidestBar, side_by_side_bar);
    return layout;
  }
  layout.Stacked = true;
  layout.BarWidth = std::clamp(columns - kDateColumns - layout.NumbersWidth(), kNarrowestBar, kWidestLoneBar);
  return layout;
}

std::string WithoutTrailingBlanks(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row + "\n";
}

std::string SideBySide(const std::vector<HistoryDay>& days, uint64_t most, const ChartLayout& layout) {
  std::string text = WithoutTrailingBlanks(LeftAligned("date", kDateColumns) + ColumnHeadings("D->E", layout) +
                                           "  " + ColumnHeadings("E->D", layout));
  for (const HistoryDay& day : days) {
    text += WithoutTrailingBlanks(LeftAligned(DateOfDays(day.Day), kDateColumns) +
                                  DirectionColumn(day, 1, most, layout) + "  " + DirectionColumn(day, 2, most, layout));
  }
  return text;
}

std::string OneBelowTheOther(const std::vector<HistoryDay>& days, uint64_t most, const ChartLayout& layout) {
  std::string text;
  for (int d = 1; d <= 2; ++d) {
    if (d == 2) text += "\n";
    text += std::string(kDirectionHeadings[d]) + "\n";
    text += WithoutTrailingBlanks(LeftAligned("date", kDateColumns) + ColumnHeadings("", layout));
    for (const HistoryDay& day : days) {
      text += WithoutTrailingBlanks(LeftAligned(DateOfDays(day.Day), kDateColumns) +
                                    DirectionColumn(day, d, most, layout));
    }
  }
  return text;
}

}  // namespace

std::string DrawHistoryChart(const std::vector<HistoryDay>& days, int columns) {
  uint64_t most = 0;
  for (const HistoryDay& day : days) most = std::max({most, DayTotal(day, 1), DayTotal(day, 2)});
  const std::string legend = std::string("levels 1-3 ") + kBandCells[0] + "  4-6 " + kBandCells[1] + "  7-9 " +
                             kBandCells[2] + "   +right -wrong\n";
  const ChartLayout layout = LayoutFor(days, columns);
  return legend + "\n" + (layout.Stacked ? OneBelowTheOther(days, most, layout) : SideBySide(days, most, layout));
}
