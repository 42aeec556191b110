// due per word: the schedule of every pair of a table from the review log
// (reviews/word_schedule.h), and what due prints of it: the words due and
// overdue per direction with a forecast, the list of the words due, and
// the same list as tab-separated columns for scripts.
#ifndef NELVAS_TOOL_REPORTS_WORD_DUE_H_
#define NELVAS_TOOL_REPORTS_WORD_DUE_H_

#include <cstdint>
#include <functional>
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
// How a list goes out: a piece at a time, each handed to `write`, which
// returns false when it could not be written (the list then ends there).
// A list of a hundred thousand words is megabytes; its pieces reuse one
// buffer instead of filling fresh memory.
using ListWriter = std::function<bool(const std::string& piece)>;

// Writes the words due on `day`, lowest predicted recall first, a line
// each: record, direction, words, level, last review, due day, recall.
bool WriteDueWords(const WordSchedule& schedule, int64_t day, const ListWriter& write);
// The same as tab-separated columns under a header line: record,
// direction, esperanto, german, level, last, stability, difficulty, due,
// recall. The words are escaped as the review log escapes them; an
// unknown last review is "-".
bool WriteDueWordsTsv(const WordSchedule& schedule, int64_t day, const ListWriter& write);

#endif  // NELVAS_TOOL_REPORTS_WORD_DUE_H_
