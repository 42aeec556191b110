// Which journal or review log a report reads. The trainer keeps both in
// its working directory, and names the table relative to it; a report run
// from another folder would find none there, or another's, and take every
// level for never drilled. So the log of that name in the working
// directory is tried first and the one beside the table next, and the
// first that holds lines of the table is read; the report names it.
#ifndef NELVAS_TOOL_REPORTS_LOG_CHOICE_H_
#define NELVAS_TOOL_REPORTS_LOG_CHOICE_H_

#include <functional>
#include <string>
#include <vector>

// The logs to try: `named` alone when the learner named one, else
// `file_name` in the working directory and beside `table_path` (once, when
// they are the same file or the same name).
std::vector<std::string> LogCandidates(const std::string& named, const char* file_name, const std::string& table_path);

// What trying one log gave.
enum class LogTry {
  kLinesOfTable,  // it was read and held lines of the table
  kNoneOfTable,   // it was read and held none
  kMissing,       // nothing stands at its name
  kRefused,       // it stands there but cannot be read: the reason went to standard error
};

// Tries the candidates in order with `read` until one holds lines of the
// table, and gives the one read: that one, or else the first that could be
// read; empty when none could. `refused` is set when one could not be read
// (the report then ends with its exit code).
std::string ChooseLog(const std::vector<std::string>& candidates, const std::function<LogTry(const std::string&)>& read,
                      bool& refused);

#endif  // NELVAS_TOOL_REPORTS_LOG_CHOICE_H_
