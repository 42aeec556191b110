// due per word: the schedule of every pair of a table from the review log
// (reviews/word_schedule.h), and what due prints of it: the words due and
// overdue per direction with a forecast, the list of the words due, and
// the same list as tab-separated columns for scripts.
#ifndef NELVAS_TOOL_REPORTS_WORD_DUE_H_
#define NELVAS_TOOL_REPORTS_WORD_DUE_H_

#include <cstdint>
#include <string>

#include "reviews/word_schedule.h"
#include "tool/reports/pair_counts.h"

// Walks the word table `name` record by record and adds each pair to
// `schedule`, counting its levels into `counts` too. Returns 0, or the
// exit code after the reason went to standard error; `path` gets the
// table's file name.
int ScheduleTable(const std::string& name, std::string& path, WordSchedule& schedule, PairCounts& counts);

// Per direction: the words due on `day`, those overdue, and those coming
// due in the 7 and 30 days after it.
std::string DescribeDueWords(const WordSchedule& schedule, int64_t day);
// The words due on `day`, lowest predicted recall first, a line each:
// record, direction, words, level, last review, due day, recall.
std::string ListDueWords(const WordSchedule& schedule, int64_t day);
// The same as tab-separated columns under a header line: record,
// direction, esperanto, german, level, last, stability, difficulty, due,
// recall. The words are escaped as the review log escapes them; an
// unknown last review is "-".
std::string DueWordsTsv(const WordSchedule& schedule, int64_t day);

#endif  // NELVAS_TOOL_REPORTS_WORD_DUE_H_
