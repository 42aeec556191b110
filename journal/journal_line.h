// The session journal "nelvas-history.tsv": one line per run of the trainer
// that opened a table, appended as the run ends, read by the table tool's
// history and due.
//
// The file is plain text: a header line (kJournalHeader), then
// one line per run, fields separated by tabs, ended by LF:
//
//   FIELD          CONTENT
//   start          when the table was opened, "2024-05-01T18:02:11+02:00"
//   end            when the run ended, in the same form
//   table          the table's file name as opened (tab, LF, CR and "\" escaped)
//   de_right       answers judged right, German to Esperanto (D->E)
//   de_wrong       answers judged wrong, D->E
//   de_levels      the levels drilled, D->E, as "1,4"; "-" for none
//   de_0 .. de_9   words on levels 0 to 9, D->E, at the end of the run
//   ed_right .. ed_9   the same for Esperanto to German (E->D)
//
// A line whose answers exceed 4,000,000,000 or whose words on the levels
// of one direction exceed what a table holds (65,535) is damaged.
//
// Times are local time with the offset from UTC, so that the date a line
// gives is the learner's date of that run.
#ifndef NELVAS_JOURNAL_JOURNAL_LINE_H_
#define NELVAS_JOURNAL_JOURNAL_LINE_H_

#include <cstdint>
#include <string>
#include <string_view>

constexpr const char* kJournalFileName = "nelvas-history.tsv";
constexpr int kJournalLevels = 10;  // levels 0 to 9

// What one run did in one direction.
struct JournalDirection {
  uint32_t Right = 0;                    // answers judged right
  uint32_t Wrong = 0;                    // answers judged wrong
  uint16_t DrilledLevels = 0;            // bit k set when level k was drilled
  uint32_t Counts[kJournalLevels] = {};  // words on each level at the end
};

// One line of the journal.
struct JournalEntry {
  std::string Start;            // ISO 8601 local time with offset
  std::string End;              // the same, for the end of the run
  std::string Table;            // the table's file name as opened
  JournalDirection Directions[3];  // [1] D->E, [2] E->D; [0] unused
};

// The header line, without its line end.
std::string JournalHeader();
// The line for `entry`, ended by LF.
std::string FormatJournalLine(const JournalEntry& entry);
// Reads one line (without its line end); false for a damaged or foreign
// line, and for the header line (IsJournalHeader tells them apart).
bool ParseJournalLine(std::string_view line, JournalEntry& entry);
bool IsJournalHeader(std::string_view line);

// A time stamp for `seconds` since the epoch, in local time with offset:
// "2024-05-01T18:02:11+02:00".
std::string FormatJournalTime(int64_t seconds);
// The calendar date that a time stamp names, as days since 1970-01-01;
// false when the stamp does not begin with a valid "YYYY-MM-DD".
bool JournalDay(std::string_view stamp, int64_t& day);
// The moment a time stamp names, as seconds since the epoch (UTC), its
// offset from UTC taken off: "2024-05-01T18:02:11+02:00" is 16:02:11 UTC.
// Runs from machines in other time zones, or lines that a merge of two
// journals put out of order, compare by it. False when the stamp is not
// of that form.
bool JournalInstant(std::string_view stamp, int64_t& seconds);
// Days since 1970-01-01 of a date, and back ("YYYY-MM-DD").
int64_t DaysOfDate(int year, int month, int day);
std::string DateOfDays(int64_t days);

#endif  // NELVAS_JOURNAL_JOURNAL_LINE_H_
