// history's days, its terminal chart and its SVG picture, on days built in
// memory: sums that must not wrap, widths that must fit, text that XML
// must take, and ticks a person can read.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tool/history/history_chart.h"
#include "tool/history/history_days.h"
#include "tool/history/xml_text.h"

namespace {

// Start and End are the same moment, and the counts of both directions stay as JournalEntry sets
// them, so a test fills in just what it is about.
JournalEntry RunOn(const std::string& date) {
  JournalEntry entry;
  entry.Start = entry.End = date + "T09:00:00+01:00";
  entry.Table = "vortoj.dbf";
  return entry;
}

// Days with words and answers as given, one after the other from 2024-05-01.
std::vector<HistoryDay> Days(int count, uint32_t words, uint64_t answers) {
  // Directions are counted from 1, so index 0 keeps its initial value. The divisions drop the
  // remainder: 65535 words give 21845 for each band, and 153 answers right give 76 wrong.
  std::vector<HistoryDay> days(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    days[size_t(i)].Day = DaysOfDate(2024, 5, 1) + i;
    for (int d = 1; d <= 2; ++d) {
      for (int band = 0; band < kLevelBands; ++band) days[size_t(i)].Bands[d][band] = words / 3;
      days[size_t(i)].Right[d] = answers;
      days[size_t(i)].Wrong[d] = answers / 2;
    }
  }
  return days;
}

// Expects the last line to end in a line end as well: `start` then reaches the size of the text
// and the loop stops. "a\n\nb\n" gives "a", an empty line and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Columns on a terminal: the chart's cells are three bytes of UTF-8 each.
size_t ColumnsOf(const std::string& line) {
  size_t columns = 0;
  // Continuation bytes of UTF-8 have the form 10xxxxxx and are not counted, so a three-byte cell
  // counts 1. This equals the columns as long as no wide or combining characters occur.
  for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return columns;
}

// Returns what the first group of the pattern took, match by match in the order of the text. A
// pattern therefore needs a capturing group around the wanted part, and further groups before it
// must be written as (?:...).
std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex expression(pattern);
  // A default-made iterator stands for the end of the matches.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

}  // namespace

TEST(HistoryDaysTest, AnswersOfADayAddUpBeyondThirtyTwoBits) {
  std::vector<JournalEntry> entries(3, RunOn("2024-05-01"));
  // 4,000,000,000 still fits 32 bits, but three of them do not: a 32-bit sum would wrap to
  // 3,410,065,408 instead of 12,000,000,000.
  for (JournalEntry& entry : entries) entry.Directions[2].Right = 4000000000u;
  const std::vector<HistoryDay> days = GatherHistoryDays(entries);
  // Three runs of one date make one day, not three.
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].Right[2], 12000000000u);
}

TEST(HistoryChartTest, RowsFitTheColumnsGiven) {
  struct Case {
    int Columns;
    bool SideBySide;
  };
  // 99 and 100 stand on either side of the width from which the two directions are drawn next to
  // each other.
  const Case cases[] = {{80, false}, {99, false}, {100, true}, {120, true}, {200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Columns);
    const std::string chart = DrawHistoryChart(Days(4, 600, 1234), c.Columns);
    size_t widest = 0;
    for (const std::string& line : Lines(chart)) widest = std::max(widest, ColumnsOf(line));
    EXPECT_LE(widest, size_t(c.Columns)) << chart;
    // The full heading is there when the directions stand one below the other and absent when they
    // stand side by side. Both sides of the comparison are truth values, so one line checks both
    // layouts.
    EXPECT_EQ(chart.find("D->E (German to Esperanto)") == std::string::npos, c.SideBySide) << chart;
  }
}

TEST(HistoryChartTest, CountsNearTheLimitsStayOnTheirRow) {
  // The largest a journal line can give: a full table, answers of 300,000
  // runs of 4,000,000,000 each on one day.
  const std::vector<HistoryDay> days = Days(2, 65535, uint64_t{1200000} * 1000000000u);
  // One width for each layout: 80 stacks the directions, 120 sets them side by side.
  for (const int columns : {80, 120}) {
    SCOPED_TRACE(columns);
    const std::vector<std::string> lines = Lines(DrawHistoryChart(days, columns));
    // This counts bytes, not columns. A row of 120 cells of three bytes takes 360, so the bound of
    // 400 leaves room for a full row but not for one that runs away with the counts.
    for (const std::string& line : lines) EXPECT_LT(line.size(), 400u) << line;
    // The last line must show the count in full: 300,000 times 4,000,000,000 is
    // 1,200,000,000,000,000, neither cut nor wrapped.
    EXPECT_NE(lines.back().find("+1200000000000000"), std::string::npos) << lines.back();
  }
}

TEST(XmlTextTest, CharactersThatXmlForbidsAreReplaced) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Escaped;
  };
  // U+FFFD in UTF-8, a character that XML accepts.
  const std::string replacement = "\xEF\xBF\xBD";
  // A well-formed character that is refused gives one replacement whatever its length, so the two
  // bytes of U+0085 give one. Malformed bytes give one each: "\xE2\x82" gives two. The line end is
  // replaced as well, though XML itself would take it, while the tab stays.
  const Case cases[] = {
      {"markup", "<a & \"b\">", "&lt;a &amp; &quot;b&quot;&gt;"},
      {"letters of other scripts", "\xC4\x89" "evalo \xE6\x97\xA5", "\xC4\x89" "evalo \xE6\x97\xA5"},
      {"U+FFFE", "a\xEF\xBF\xBE" "b", "a" + replacement + "b"},
      {"U+FFFF", "a\xEF\xBF\xBF" "b", "a" + replacement + "b"},
      {"a C0 control", std::string("a\x01" "b\x1B"), "a" + replacement + "b" + replacement},
      {"a line end", "a\nb", "a" + replacement + "b"},
      {"the tab", "a\tb", "a\tb"},
      {"DEL and a C1 control", "\x7F\xC2\x85", replacement + replacement},
      // A surrogate is malformed UTF-8, each of its bytes, as a form beyond U+10FFFF is.
      {"a surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
      {"a byte that is no UTF-8", "a\xFF" "b", "a" + replacement + "b"},
      {"an overlong form", "\xC0\xBC", replacement + replacement},
      {"a sequence cut short", "a\xE2\x82", "a" + replacement + replacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(XmlEscaped(c.Text), c.Escaped);
  }
}

TEST(HistorySvgTest, TicksAreRoundWithAGridlineEach) {
  struct Case {
    uint32_t Words;           // per band and direction: a third of this
    uint64_t Answers;         // right per direction; wrong half of it
    std::vector<std::string> WordTicks, AnswerTicks;
  };
  // The last tick is the first multiple of the step that reaches the largest value. 117 words are
  // 39 a band, so steps of 10 end at 40; 65535 are 21845 a band, so steps of 5000 end at 25000;
  // 153 answers end at 200.
  const Case cases[] = {
      {117, 153, {"0", "10", "20", "30", "40"}, {"0", "50", "100", "150", "200"}},
      {3, 1, {"0", "1"}, {"0", "1"}},
      {65535, 7, {"0", "5000", "10000", "15000", "20000", "25000"}, {"0", "2", "4", "6", "8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Words);
    const std::string svg = DrawHistorySvg(Days(3, c.Words, c.Answers), "t");
    std::vector<std::string> ticks = Matches(svg, "<text class=\"tick\"[^>]*>([0-9]+)</text>");
    const std::vector<std::string> expected_words = c.WordTicks, expected_answers = c.AnswerTicks;
    // The ticks come as one list, those of the words first and those of the answers after them.
    // The size must be right before the list is split, since a short one would put the iterators
    // below past its end.
    ASSERT_EQ(ticks.size(), expected_words.size() + expected_answers.size()) << svg;
    EXPECT_EQ(std::vector<std::string>(ticks.begin(), ticks.begin() + long(expected_words.size())), expected_words);
    EXPECT_EQ(std::vector<std::string>(ticks.begin() + long(expected_words.size()), ticks.end()), expected_answers);
    // A light gridline at each tick above 0, in each panel.
    const std::vector<std::string> grids =
        Matches(svg, "<g class=\"grid\" stroke=\"#ddd\">\n((?:<line[^>]*/>\n)*)</g>");
    ASSERT_EQ(grids.size(), 2u);
    // One less than the ticks, because the tick at 0 has no gridline.
    EXPECT_EQ(Matches(grids[0], "(<line)").size(), expected_words.size() - 1);
    EXPECT_EQ(Matches(grids[1], "(<line)").size(), expected_answers.size() - 1);
  }
}

TEST(HistorySvgTest, AnswersAreDrawnPerDirection) {
  // The days start without answers, so the 10 and 20 set on the second day are the only ones, and
  // the lines of wrong answers must be drawn although they stay at 0.
  std::vector<HistoryDay> days = Days(2, 30, 0);
  days[1].Right[1] = 10;
  days[1].Right[2] = 20;
  const std::string svg = DrawHistorySvg(days, "t");
  // The titles are looked up in their escaped form, "D-&gt;E answers right", as the picture has to
  // write them.
  for (const char* name : {"D->E answers right", "D->E answers wrong", "E->D answers right", "E->D answers wrong"}) {
    EXPECT_NE(svg.find(std::string("<title>") + XmlEscaped(name) + "</title>"), std::string::npos) << name;
  }
  // Right answers of 10 and 20 stand at different heights: not one sum of 30.
  const std::vector<std::string> right_de = Matches(svg, "D-&gt;E answers right</title>\n<polyline[^>]* points=\"[^ ]+ [0-9.]+,([0-9.]+)\"");
  // The pattern skips the first point of the line and takes the y of the second, the day that has
  // the answers.
  const std::vector<std::string> right_ed = Matches(svg, "E-&gt;D answers right</title>\n<polyline[^>]* points=\"[^ ]+ [0-9.]+,([0-9.]+)\"");
  ASSERT_EQ(right_de.size(), 1u);
  ASSERT_EQ(right_ed.size(), 1u);
  // In SVG y grows downwards, so the lower count has the larger y.
  EXPECT_GT(std::stod(right_de[0]), std::stod(right_ed[0])) << "fewer answers stand lower";
}

TEST(HistorySvgTest, ASingleDayShowsBothDirectionsApart) {
  const std::string svg = DrawHistorySvg(Days(1, 30, 5), "t");
  // The circle right behind the line marks the point; a line of one point alone would show
  // nothing.
  const std::vector<std::string> de = Matches(svg, "D-&gt;E levels 1-3</title>\n<polyline[^>]*/>\n<circle cx=\"([0-9.]+)\"");
  const std::vector<std::string> ed = Matches(svg, "E-&gt;D levels 1-3</title>\n<polyline[^>]*/>\n<circle cx=\"([0-9.]+)\"");
  ASSERT_EQ(de.size(), 1u);
  ASSERT_EQ(ed.size(), 1u);
  // Not the absolute difference: E->D must also stand to the right of D->E.
  EXPECT_GE(std::stod(ed[0]) - std::stod(de[0]), 20.0) << "the two directions' points stand apart";
  EXPECT_EQ(Matches(svg, "<text class=\"date\"[^>]*>([0-9-]+)</text>").size(), 1u);
}

TEST(HistorySvgTest, TitleWithNonCharactersStaysWellFormed) {
  // The title holds U+FFFE, U+FFFF and the control 0x01. The whole picture is searched for them
  // afterwards, so they may not turn up in any other place that repeats the title.
  const std::string svg = DrawHistorySvg(Days(2, 3, 1), "Progress on a\xEF\xBF\xBE\xEF\xBF\xBF\x01.dbf");
  EXPECT_EQ(svg.find("\xEF\xBF\xBE"), std::string::npos);
  EXPECT_EQ(svg.find("\xEF\xBF\xBF"), std::string::npos);
  EXPECT_EQ(svg.find('\x01'), std::string::npos);
}
