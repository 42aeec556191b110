// The terminal chart of history.
#include "tool/reports/history_chart.h"

#include <algorithm>
#include <cstdio>

namespace {

// Turns the days into text rows that share one scale: the largest total of words found on any day
// in either direction fills a whole bar, so bars compare across rows and directions. Each cell is
// three bytes of UTF-8 but one column wide, which is why widths are counted in columns and not
// taken from the string's size.
constexpr const char* kBandCells[kLevelBands] = {"\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x88"};  // ░ ▒ █

uint32_t DayTotal(const HistoryDay& day, int direction) {
  uint32_t total = 0;
  for (int band = 0; band < kLevelBands; ++band) total += day.Bands[direction][band];
  return total;
}

// The bar of one direction on one day, `bar_width` columns wide with its padding.
std::string DirectionBar(const HistoryDay& day, int direction, uint32_t most, int bar_width) {
  std::string bar;
  int columns = 0;
  for (int band = 0; band < kLevelBands; ++band) {
    const uint32_t count = day.Bands[direction][band];
    // Rounds to the nearest cell, in 64 bits so that the product cannot overflow. With most 100
    // and width 20, a count of 12 gives (240 + 50) / 100 = 2 cells. A count of 1 gives 0 and is
    // raised to 1 to stay visible.
    int cells = most == 0 ? 0 : static_cast<int>((uint64_t{count} * uint64_t(bar_width) + most / 2) / most);
    if (count > 0 && cells == 0) cells = 1;
    // Raised and rounded cells can add up to more than the bar: counts 1, 1 and 98 ask for 1 + 1 +
    // 20 cells, so the last band is cut to 18.
    cells = std::min(cells, bar_width - columns);
    for (int i = 0; i < cells; ++i) bar += kBandCells[band];
    columns += cells;
  }
  return bar + std::string(size_t(bar_width - columns), ' ');
}

std::string DirectionColumn(const HistoryDay& day, int direction, uint32_t most, int bar_width) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " %5u %5u %5u  +%-5u -%-5u", day.Bands[direction][0],
                day.Bands[direction][1], day.Bands[direction][2], day.Right[direction], day.Wrong[direction]);
  return DirectionBar(day, direction, most, bar_width) + numbers;
}

}  // namespace

std::string DrawHistoryChart(const std::vector<HistoryDay>& days, int bar_width) {
  uint32_t most = 0;
  for (const HistoryDay& day : days) most = std::max({most, DayTotal(day, 1), DayTotal(day, 2)});
  const std::string legend = std::string("levels 1-3 ") + kBandCells[0] + "  4-6 " + kBandCells[1] + "  7-9 " +
                             kBandCells[2] + "   +right -wrong\n";
  const std::string columns = "   1-3   4-6   7-9  answers";
  std::string text = legend + "\n";
  // "D->E" takes 4 columns of the bar's width, so `bar_width` must be at least 4 or the unsigned
  // subtraction wraps.
  text += "date        D->E" + std::string(size_t(bar_width) - 4, ' ') + columns + "    E->D" +
          std::string(size_t(bar_width) - 4, ' ') + columns + "\n";
  for (const HistoryDay& day : days) {
    std::string row = DateOfDays(day.Day) + "  " + DirectionColumn(day, 1, most, bar_width) + "  " +
                      DirectionColumn(day, 2, most, bar_width);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    text += row + "\n";
  }
  return text;
}

std::string XmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '&') escaped += "&amp;";
    else if (c == '<') escaped += "&lt;";
    else if (c == '>') escaped += "&gt;";
    else if (c == '"') escaped += "&quot;";
    else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') escaped += ' ';  // not allowed in XML 1.0
    else escaped += c;
  }
  return escaped;
}
