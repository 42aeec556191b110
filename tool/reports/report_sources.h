// What history and due read besides the table: the session journal and the
// review log, each the one its option names or else the first of the
// working directory's and the table's directory's that holds lines of the
// table (tool/reports/log_choice.h).
#ifndef NELVAS_TOOL_REPORTS_REPORT_SOURCES_H_
#define NELVAS_TOOL_REPORTS_REPORT_SOURCES_H_

#include <cstdint>
#include <functional>
#include <string>

#include "journal/journal_line.h"
#include "reviews/review_line.h"
#include "reviews/review_scan.h"
#include "reviews/schedule_reading.h"
#include "tool/command_line.h"

// Today as days since 1970-01-01, by the seam's clock.
int64_t DayToday();

// Calls visit(run) for the journal's runs on the table at `table_path`.
// The journal read goes into `read_from`, empty when there is none yet
// (which is said on standard error, exit 0); a journal that cannot be
// read, or one named with --journal that is not there, is refused with
// the reason and its exit code.
int ReadRuns(const ParsedArguments& parsed, const std::string& table_path,
             const std::function<void(const JournalEntry&)>& visit, std::string& read_from);

// The drills of the table at `table_path` up to `last_day` as the journal
// tells them (chosen and refused as ReadRuns does), from a checkpoint in
// the cache folder where one holds (reviews/table_drills.h).
int ReadDrillsOfTable(const ParsedArguments& parsed, const std::string& table_path, int64_t last_day,
                      LevelDrillDays& drills, std::string& read_from);

// Calls take(window) for the review log's lines on the table, a window at a
// time in the log's order (reviews/review_scan.h), each matched to its pair
// of `schedule` when one is given. The log read goes into `read_from`,
// empty when there is none (exit 0, nothing said: the caller tells what it
// does instead); damaged lines get one notice on standard error. A log that
// cannot be read or is foreign, or one named with --reviews that is not
// there, is refused with the reason and its exit code.
int ReadReviews(const ParsedArguments& parsed, const std::string& table_path, const WordSchedule* schedule,
                const std::function<void(const ReviewWindow&)>& take, std::string& read_from);

// Applies the review log's reviews of the table up to `last_day` to
// `schedule`, the log chosen and its problems told as ReadReviews does;
// from a checkpoint in the learner's cache folder where one holds
// (reviews/schedule_reading.h).
int ReadScheduleOfTable(const ParsedArguments& parsed, const std::string& table_path, int64_t last_day,
                        WordSchedule& schedule, ReviewTotals& totals, std::string& read_from);

// Whether no review log stands at any of the names a report would try for
// the table at `table_path` (none named with --reviews): a report may then
// spare the work that only reviews need. A name that holds anything, a
// link or a FIFO too, counts as a log, so that its reading says why it
// cannot be read.
bool NoReviewLogThere(const ParsedArguments& parsed, const std::string& table_path);

// Refuses a command whose standard output is the table, the journal or
// the review log it reads.
int RefuseOutputOntoInputs(const ParsedArguments& parsed, const std::string& table_path);

#endif  // NELVAS_TOOL_REPORTS_REPORT_SOURCES_H_
