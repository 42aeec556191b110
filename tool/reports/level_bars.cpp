/*
 * Turns finished counts into the stats text and returns it as one string, neither reading a table
 * nor printing. DrawLevelBars first finds the largest count over both directions and scales every
 * bar to it, so bars compare across rows and columns alike. AttentionLines adds the closing notes.
 */
#include "tool/reports/level_bars.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kFullBlock = "\xE2\x96\x88";  // █

std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string Number(uint32_t value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*u", width, value);
  return text;
}

// Directions are indexed 1 and 2, so Levels[0] is left out. With no counts at all the result is 0,
// which Bar catches before it divides.
uint32_t LargestCount(const PairCounts& counts) {
  uint32_t most = 0;
  for (int d = 1; d <= 2; ++d) most = std::max(most, *std::max_element(counts.Levels[d], counts.Levels[d] + kCountedLevels));
  return most;
}

std::string Plural(uint32_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string AttentionLines(const PairCounts& counts) {
  std::string text;
  text += "not yet taken up (level 0): D->E " + std::to_string(counts.Levels[1][0]) + ", E->D " +
          std::to_string(counts.Levels[2][0]) + "\n";
  // These records are in the heading's pair count but in no row, so a direction's total falls
  // short of it by this many.
  if (counts.NoLevel[1] + counts.NoLevel[2] > 0) {
    text += "no level 0 to 9 (not counted above): D->E " + std::to_string(counts.NoLevel[1]) + ", E->D " +
            std::to_string(counts.NoLevel[2]) + "\n";
  }
  text += "blank pairs: " + std::to_string(counts.Blank) + "\n";
  text += "duplicate pairs: " + std::to_string(counts.Duplicate) +
          (counts.Duplicate > 0 ? " (nelvas-table dedupe removes them)" : "") + "\n";
  text += "flagged deleted: " + std::to_string(counts.Deleted) +
          (counts.Deleted > 0 ? " (the trainer still asks them; nelvas-table pack removes them)" : "") + "\n";
  return text;
}

}  // namespace

std::string Bar(uint32_t count, uint32_t most, int width) {
  if (count == 0 || most == 0) return "";
  // Adding half of `most` rounds to the nearest cell: 5 of 8 at width 20 gives (100 + 4) / 8 = 13.
  // For 1 of 300 at width 40 the division gives 0, raised to 1.
  const uint64_t cells = std::max<uint64_t>(1, (uint64_t{count} * uint64_t(width) + most / 2) / most);
  // Room for every cell at once: appended one by one, the bar grew a few times.
  std::string bar;
  bar.reserve(size_t(cells) * 3);
  for (uint64_t i = 0; i < cells; ++i) bar.append(kFullBlock, 3);
  return bar;
}

std::string DrawLevelBars(const std::string& path, const PairCounts& counts, int bar_width) {
  const uint32_t most = LargestCount(counts);
  // The bar's cells are one column each but three bytes, so the padding
  // counts columns: a count, a blank, then the bar in its column width.
  auto column = [&](int direction, int level) {
    const uint32_t count = counts.Levels[direction][level];
    const std::string bar = Bar(count, most, bar_width);
    // The subtraction is unsigned: it stays at 0 or above because no count exceeds `most`, given a
    // bar_width of at least 1.
    return Number(count, 6) + " " + bar + std::string(size_t(bar_width) - bar.size() / 3, ' ');
  };
  std::string text = "Words per level in " + path + ": " + Plural(counts.Total, "pair", "pairs") + "\n\n";
  // The 7 is the six-character count and the blank after it.
  text += "level " + Padded("  D->E", size_t(bar_width) + 7) + "   E->D\n";
  for (int level = 0; level < kCountedLevels; ++level) {
    text += Number(static_cast<uint32_t>(level), 5) + " " + column(1, level) + "   " + column(2, level);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    text += "\n";
  }
  uint32_t totals[3] = {};
  for (int d = 1; d <= 2; ++d) {
    for (int level = 0; level < kCountedLevels; ++level) totals[d] += counts.Levels[d][level];
  }
  text += "total " + Padded(Number(totals[1], 6), size_t(bar_width) + 7) + "   " + Number(totals[2], 6) + "\n\n";
  return text + AttentionLines(counts);
}
