// nelvas-table history: what the session journal and the review log tell
// about a table over time.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <utility>

#include "files/leftover_files.h"
#include "seam/clock.h"
#include "seam/file_ops.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/history/file_beside.h"
#include "tool/history/history_chart.h"
#include "tool/reports/journal_reading.h"
#include "tool/reports/report_sources.h"
#include "tool/history/right_shares.h"
#include "tool/standard_output.h"
#include "tool/access/table_access.h"
#include "tool/tool_commands.h"

namespace {

// Turns a table's session journal into a picture or a terminal report. The command line and the
// paths are checked first, then the journal's runs are gathered into days, which end either in an
// SVG file or in a chart followed by the weekly shares of right answers. Each helper returns 0 to
// go on or an exit code, which RunHistory hands back at once. The report is put together in memory
// and written in one piece, so a refusal on the way leaves no half report on standard output.
constexpr const char* kHistoryHelp =
    "Usage: nelvas-table history FILE [--svg OUT.svg] [--journal JOURNAL]\n"
    "                            [--reviews LOG]\n"
    "Shows the progress on the word table FILE over time, from the session\n"
    "journal that the trainer keeps in its working directory (nelvas-history.tsv,\n"
    "or JOURNAL): per day the words on levels 1-3, 4-6 and 7-9 in each direction\n"
    "at the end of the day's last run (the one that ended last, whatever the\n"
    "lines' order), and the answers judged right and wrong, as a chart as wide\n"
    "as the terminal (80 columns without one); below it, from the review log\n"
    "(nelvas-reviews.tsv, or LOG), per week and direction the share of answers\n"
    "that were right. Without JOURNAL or LOG the one in the working directory is\n"
    "read, else the one beside FILE, and its name is told. With --svg the\n"
    "same goes as a picture (SVG) to OUT.svg, which a browser shows; it is written\n"
    "beside OUT.svg and renamed over it, and never over the table or the journal.\n"
    "A journal line that cannot be read is skipped with a notice. Only a regular\n"
    "file with one name is read as the journal; a missing JOURNAL, and a FILE that\n"
    "is not there, are exit code 3.\n";

// history reads no record of the table, but a name that names no file is
// refused as due refuses it, rather than reported as a table without runs.
int RefuseMissingTable(const std::string& table_path) {
  struct stat status {};
  // Only existence is asked: a directory passes here too.
  if (FileOps.StatPath(table_path.c_str(), &status) == 0) return 0;
  ReportError("cannot read " + table_path + ": " + DescribeError(errno));
  return kExitFileError;
}

// The picture goes beside OUT and is renamed over it; never onto the table
// or the journal, which a rename would replace.
int WriteSvg(const ParsedArguments& parsed, const std::string& table_path, const std::string& journal,
             const std::string& svg) {
  const std::string out = OptionValue(parsed, "svg");
  // WriteFileBeside replaces the file a link leads to, so that file is the one compared. Were OUT
  // a link to the table, the rename would hit the table itself.
  const std::string target = FileBehind(out);
  for (const auto& [input, what] : {std::pair{table_path, "the table"}, std::pair{journal, "the journal"}}) {
    if (IsSameFile(target, input)) {
      ReportError("cannot write " + out + ": it is " + what + " " + input + "; nothing was written");
      return kExitFileError;
    }
  }
  std::string failure;
  switch (WriteFileBeside(out, svg, failure)) {
    case FileBesideOutcome::kWritten:
      return kExitSuccess;
    // The new file is already in place here, so this has an exit code of its own and does not say
    // that writing failed.
    case FileBesideOutcome::kWrittenNotDurable:
      ReportError(out + " is written, but a power cut soon may undo it: " + failure);
      return kExitNotDurable;
    case FileBesideOutcome::kNotWritten:
      break;
  }
  ReportError("cannot write " + out + ": " + failure);
  return kExitFileError;
}


// The weekly shares of right answers, from the review log; empty when
// there is no log.
int ReadWeeklyShares(const ParsedArguments& parsed, const std::string& table_path, std::string& text) {
  WeeklyAnswers weeks;
  std::string log;
  // Each window is counted into the one tally as it comes, so the reviews themselves need not be
  // kept.
  const auto count = [&weeks](const ReviewWindow& window) {
    for (const auto& list : window.Lists) {
      for (const ScannedReview& review : list) CountAnswer(review, weeks);
    }
  };
  if (const int refused = ReadReviews(parsed, table_path, nullptr, count, log)) return refused;
  // The chart's last row ends its own line, so the leading newline leaves a blank line before the
  // shares. Without a log that blank line goes too.
  text = log.empty() ? "" : "\n" + DescribeWeeklyShares(weeks, log);
  return 0;
}

}  // namespace

int RunHistory(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(
      arguments,
      {"history", kHistoryHelp, {{"svg", true}, {"journal", true}, {"reviews", true}}, 1, "give exactly one FILE"});
  // Operands[0] may be read only after this return, since a command line without exactly one FILE
  // ends here.
  if (parsed.Ended) return parsed.ExitCode;
  const std::string table_path = TableFileName(parsed.Operands[0]);
  // This comes before anything is read. WriteSvg compares again later, because which journal is
  // used, the one in the working directory or the one beside FILE, is known only after ReadRuns.
  if (const int refused = RefuseOutputOntoInputs(parsed, table_path)) return refused;
  if (const int refused = RefuseMissingTable(table_path)) return refused;
  std::vector<JournalEntry> entries;
  const auto gather = [&entries](const JournalEntry& run) { entries.push_back(run); };
  std::string journal;
  if (const int refused = ReadRuns(parsed, table_path, gather, journal)) return refused;
  const std::vector<HistoryDay> days = GatherHistoryDays(entries);
  // The picture returns before the review log is read, so a log that would be refused cannot stop
  // it.
  if (HasOption(parsed, "svg")) {
    return WriteSvg(parsed, table_path, journal, DrawHistorySvg(days, "Progress on " + table_path));
  }
  std::string shares;
  if (const int refused = ReadWeeklyShares(parsed, table_path, shares)) return refused;
  const std::string from = journal.empty() ? "" : " (journal " + PrintableUtf8(journal) + ")";
  // A table without runs is no error: one line takes the chart's place, the shares still follow,
  // and the exit code stays that of success.
  const std::string text = days.empty() ? "no runs on " + PrintableUtf8(table_path) + " in the journal" + from + "\n"
                                        : "Progress on " + PrintableUtf8(table_path) + from + "\n" +
                                              DrawHistoryChart(days, OutputColumns());
  return WriteStandardOutput(text + shares) ? kExitSuccess : kExitFileError;
}
