// Appending lines to a log of the working directory (the session journal,
// the review log): the header line first when the log is empty, a line end
// first when its last line was cut short, and the lines in one write.
//
// Two trainers ending together, or a trainer and an import beside it, must
// not both find the log empty and both write its header: the look at the
// log and the write happen under an advisory lock (flock) on it. The lock
// is waited for a second at most, never for ever: a program that holds it
// longer is none of ours, and the lines are then written without it.
#ifndef NELVAS_JOURNAL_LOG_APPEND_H_
#define NELVAS_JOURNAL_LOG_APPEND_H_

#include <string>
#include <string_view>

// How a log is appended to.
struct LogRules {
  std::string_view Header;  // its first line, without the line end
  bool RefuseForeign;       // a log whose first line is another header is left alone
};

// Appends `lines` (whole lines, each ended by LF) to the log open at `file`
// with O_APPEND. True when they were written whole; otherwise `why_not`
// says why in words and nothing, or a cut line that readers skip, was
// written. The descriptor stays open.
bool AppendToLog(int file, const LogRules& rules, std::string_view lines, std::string& why_not);

#endif  // NELVAS_JOURNAL_LOG_APPEND_H_
