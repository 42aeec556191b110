/*
 * Checks the text form of a journal entry in both directions: a sample entry and a hand-written
 * line of the same content are held against each other through FormatJournalLine and
 * ParseJournalLine, and damaged copies of that line must be refused. The header line has to be
 * told apart from an entry. The remaining tests take time stamps alone, as a calendar day, as an
 * instant and as local time with its offset; those that write stamps set TZ for the whole process
 * first and clear it at the end.
 */
#include "journal/journal_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Index 1 holds the direction written first, index 2 the other. They differ in every value, so
// swapped columns cannot pass unnoticed. Bit n of DrilledLevels stands for level n: bits 1 and 4
// are written "1,4", and no bit at all is written "-".
JournalEntry SampleEntry() {
  JournalEntry entry;
  entry.Start = "2024-05-01T18:02:11+02:00";
  entry.End = "2024-05-01T18:40:00+02:00";
  entry.Table = "vortoj.dbf";
  entry.Directions[1].Right = 12;
  entry.Directions[1].Wrong = 3;
  entry.Directions[1].DrilledLevels = (1u << 1) | (1u << 4);
  entry.Directions[2].DrilledLevels = 0;
  for (int k = 0; k < kJournalLevels; ++k) {
    entry.Directions[1].Counts[k] = static_cast<uint32_t>(k * 10);
    entry.Directions[2].Counts[k] = static_cast<uint32_t>(6535 - k);  // 65,305 words, near a full table
  }
  return entry;
}

// Spelled out rather than built by the formatter, so that the formatter is held against
// independent text. Three opening fields and thirteen for each direction make 29.
std::string SampleLine() {
  return "2024-05-01T18:02:11+02:00\t2024-05-01T18:40:00+02:00\tvortoj.dbf"
         "\t12\t3\t1,4\t0\t10\t20\t30\t40\t50\t60\t70\t80\t90"
         "\t0\t0\t-\t6535\t6534\t6533\t6532\t6531\t6530\t6529\t6528\t6527\t6526\n";
}

void ExpectSameEntry(const JournalEntry& a, const JournalEntry& b) {
  EXPECT_EQ(a.Start, b.Start);
  EXPECT_EQ(a.End, b.End);
  EXPECT_EQ(a.Table, b.Table);
  for (int d = 1; d <= 2; ++d) {
    EXPECT_EQ(a.Directions[d].Right, b.Directions[d].Right);
    EXPECT_EQ(a.Directions[d].Wrong, b.Directions[d].Wrong);
    EXPECT_EQ(a.Directions[d].DrilledLevels, b.Directions[d].DrilledLevels);
    for (int k = 0; k < kJournalLevels; ++k) EXPECT_EQ(a.Directions[d].Counts[k], b.Directions[d].Counts[k]);
  }
}

}  // namespace

TEST(JournalLineTest, LineIsTabSeparatedAndReadsBack) {
  EXPECT_EQ(FormatJournalLine(SampleEntry()), SampleLine());
  JournalEntry read;
  std::string line = SampleLine();
  // The parser is given the line without its "\n", which the formatter does write.
  line.pop_back();
  ASSERT_TRUE(ParseJournalLine(line, read));
  ExpectSameEntry(read, SampleEntry());
}

TEST(JournalLineTest, HeaderNamesEveryField) {
  const std::string header = JournalHeader();
  EXPECT_EQ(header.rfind("start\tend\ttable\tde_right\tde_wrong\tde_levels\tde_0\t", 0), 0u);
  EXPECT_NE(header.find("\tde_9\ted_right\ted_wrong\ted_levels\ted_0\t"), std::string::npos);
  // The header, unlike an entry line, carries no line end: its last five characters are the tab
  // and the last name.
  EXPECT_EQ(header.substr(header.size() - 5), "\ted_9");
  EXPECT_TRUE(IsJournalHeader(header));
  JournalEntry entry;
  EXPECT_FALSE(ParseJournalLine(header, entry));
}

TEST(JournalLineTest, TableNameWithTabsAndLineEndsStaysOneField) {
  JournalEntry entry = SampleEntry();
  // A raw tab would split the field and a raw line end the entry, so each is written as a
  // backslash and a letter; the backslash itself is doubled to keep the way back unambiguous.
  entry.Table = "a\tb\nc\r\\d";
  std::string line = FormatJournalLine(entry);
  EXPECT_NE(line.find("\ta\\tb\\nc\\r\\\\d\t"), std::string::npos);
  line.pop_back();
  JournalEntry read;
  ASSERT_TRUE(ParseJournalLine(line, read));
  EXPECT_EQ(read.Table, entry.Table);
}

TEST(JournalLineTest, DamagedOrForeignLinesAreRefused) {
  std::string good = SampleLine();
  good.pop_back();
  struct Case {
    const char* Name;
    std::string Line;
  };
  // Changes the first occurrence only. `from` has to occur in the line, or replace() throws; the
  // tabs around a number keep it from matching inside a longer one.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string line = good;
    line.replace(line.find(from), from.size(), to);
    return line;
  };
  // The numbers sit right at the limits. The second direction's counts add up to 65,305; 6766 in
  // place of 6535 adds 231 and gives 65,536, one more than 65,535. With 4294967295 a 32-bit sum
  // would wrap round to 58,769 and look valid. The line cut short loses its last field and a digit
  // of the one before.
  const Case cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 6)},
      {"one field more", good + "\t1"},
      {"a letter in a count", replaced("\t12\t", "\t1x\t")},
      {"a negative count", replaced("\t12\t", "\t-1\t")},
      {"an empty count", replaced("\t12\t", "\t\t")},
      {"a count too large", replaced("\t12\t", "\t99999999999\t")},
      {"answers beyond 4,000,000,000", replaced("\t12\t", "\t4000000001\t")},
      {"a level holding more words than a table", replaced("\t6535\t", "\t65536\t")},
      {"levels holding more words together than a table", replaced("\t6535\t", "\t6766\t")},
      {"words near the 32-bit limit", replaced("\t6535\t", "\t4294967295\t")},
      {"levels with a trailing comma", replaced("\t1,4\t", "\t1,\t")},
      {"levels run together", replaced("\t1,4\t", "\t14\t")},
      {"no levels", replaced("\t1,4\t", "\t\t")},
      {"no date", replaced("2024-05-01T18:02", "yesterday")},
      {"a month 13", replaced("2024-05-01T18:02", "2024-13-01T18:02")},
      {"30 February", replaced("2024-05-01T18:02", "2024-02-30T18:02")},
      {"a lone backslash", replaced("vortoj.dbf", "vortoj\\")},
      {"an unknown escape", replaced("vortoj.dbf", "vort\\xoj")},
      {"comma separated", "2024-05-01,2024-05-01,vortoj.dbf,1,2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    JournalEntry entry;
    EXPECT_FALSE(ParseJournalLine(c.Line, entry));
  }
  JournalEntry entry;
  EXPECT_TRUE(ParseJournalLine(good + "\r", entry)) << "a line end of another system";
}

TEST(JournalLineTest, DatesCountDaysAcrossMonthsAndLeapYears) {
  struct Case {
    const char* Stamp;
    int64_t Day;
  };
  // The day is the one written in the stamp, with the offset left aside: 23:59:59-05:00 on 31
  // December is already January in UTC, yet counts as 20088. A bare date is accepted too.
  const Case cases[] = {
      {"1970-01-01T00:00:00+00:00", 0}, {"2000-02-29T10:00:00+01:00", 11016},
      {"2000-03-01", 11017},           {"2024-12-31T23:59:59-05:00", 20088},
      {"2025-01-01T00:00:00+14:00", 20089},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stamp);
    int64_t day = -1;
    ASSERT_TRUE(JournalDay(c.Stamp, day));
    EXPECT_EQ(day, c.Day);
    EXPECT_EQ(DateOfDays(day), std::string(c.Stamp).substr(0, 10));
  }
  int64_t day = 0;
  EXPECT_FALSE(JournalDay("2023-02-29", day));
  EXPECT_FALSE(JournalDay("1900-02-29", day)) << "a century is a common year";
  EXPECT_TRUE(JournalDay("2400-02-29", day)) << "a fourth century is a leap year";
  EXPECT_FALSE(JournalDay("2024-04-31", day));
  EXPECT_FALSE(JournalDay("2024-1-01", day));
}

TEST(JournalLineTest, TimeStampIsLocalTimeWithOffset) {
  // In a POSIX TZ value the sign counts westwards, so "UTC-2" yields +02:00. The C library takes
  // up the change at tzset().
  setenv("TZ", "UTC-2", 1);  // two hours east of UTC, no daylight saving
  tzset();
  EXPECT_EQ(FormatJournalTime(0), "1970-01-01T02:00:00+02:00");
  setenv("TZ", "UTC+5:30", 1);
  tzset();
  // 86400 is midnight UTC on 2 January; five and a half hours earlier it is 18:30 on the day
  // before.
  EXPECT_EQ(FormatJournalTime(86400), "1970-01-01T18:30:00-05:30");
  unsetenv("TZ");
  tzset();
}

TEST(JournalLineTest, InstantTakesTheOffsetOff) {
  const struct {
    const char* Stamp;
    bool Read;
    int64_t Seconds;
  } cases[] = {
      {"1970-01-01T00:00:00+00:00", true, 0},
      {"1970-01-01T02:00:00+02:00", true, 0},
      {"1969-12-31T18:30:00-05:30", true, 0},
      {"1970-01-01T00:00:00Z", true, 0},
      {"2026-12-14T20:30:00+01:00", true, DaysOfDate(2026, 12, 14) * 86400 + 19 * 3600 + 30 * 60},
      {"2026-12-14T15:00:00-05:00", true, DaysOfDate(2026, 12, 14) * 86400 + 20 * 3600},
      {"2026-12-14", false, 0},
      {"2026-12-14T20:30:00", false, 0},
      {"2026-12-14T24:00:00+01:00", false, 0},
      {"2026-12-14T20:60:00+01:00", false, 0},
      {"2026-12-14T20:30:00+0100", false, 0},
      {"2026-12-14T20:30:00+01:60", false, 0},
      {"2026-12-14 20:30:00+01:00", false, 0},
      {"2026-02-30T20:30:00+01:00", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stamp);
    int64_t seconds = -1;
    EXPECT_EQ(JournalInstant(c.Stamp, seconds), c.Read);
    if (c.Read) EXPECT_EQ(seconds, c.Seconds);
  }
}

TEST(JournalLineTest, InstantOfEveryStampWrittenReadsBack) {
  // West of UTC by a half-hour offset, second 0 is written as 18:30 on 31 December 1969, so the
  // way back must cross the day and give the offset's minutes the same sign as its hours.
  setenv("TZ", "UTC+5:30", 1);
  tzset();
  for (const int64_t when : {int64_t{0}, int64_t{86399}, int64_t{1797000000}}) {
    int64_t seconds = 0;
    EXPECT_TRUE(JournalInstant(FormatJournalTime(when), seconds));
    EXPECT_EQ(seconds, when);
  }
  unsetenv("TZ");
  tzset();
}
