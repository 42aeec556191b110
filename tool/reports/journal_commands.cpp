// nelvas-table history and due: what the session journal tells about a
// table, over time and for today.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#include "seam/clock.h"
#include "seam/file_ops.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/reports/due_levels.h"
#include "tool/reports/history_chart.h"
#include "tool/reports/journal_reading.h"
#include "tool/tables/table_access.h"
#include "tool/tool_commands.h"

namespace {

constexpr int kChartBarWidth = 20;

constexpr const char* kHistoryHelp =
    "Usage: nelvas-table history FILE [--svg OUT.svg] [--journal JOURNAL]\n"
    "Shows the progress on the word table FILE over time, from the session\n"
    "journal that the trainer keeps in its working directory (nelvas-history.tsv,\n"
    "or JOURNAL): per day the words on levels 1-3, 4-6 and 7-9 in each direction\n"
    "at the end of the day's last run, and the answers judged right and wrong,\n"
    "as a chart. With --svg the same goes as a picture (SVG) to OUT.svg, which a\n"
    "browser shows. A journal line that cannot be read is skipped with a notice.\n";

constexpr const char* kDueHelp =
    "Usage: nelvas-table due FILE [--journal JOURNAL]\n"
    "Tells which levels of the word table FILE are due today: a level k that\n"
    "has not been drilled for 2^(k-1) days or more (1, 2, 4, ... 256 days) in a\n"
    "direction, from the session journal that the trainer keeps in its working\n"
    "directory (nelvas-history.tsv, or JOURNAL). Prints each direction's due\n"
    "levels with their words and when each was drilled last, most overdue first,\n"
    "or \"nothing is due\". Levels without words are never due; level 0 holds the\n"
    "words not yet taken up. FILE is only read, also while a trainer drills it.\n";

// Today as days since 1970-01-01, by the seam's clock.
int64_t DayToday() {
  const CalendarDate today = TodaysDate();
  return DaysOfDate(today.Year, today.Month, today.Day);
}

// The journal's runs on the table; a journal not yet written has none.
bool ReadRuns(const ParsedArguments& parsed, const std::string& table_path, std::vector<JournalEntry>& entries) {
  const std::string journal = HasOption(parsed, "journal") ? OptionValue(parsed, "journal") : kJournalFileName;
  int error = 0;
  if (ReadJournalOf(journal, table_path, entries, error)) return true;
  if (error == ENOENT) {
    ReportError("no journal " + PrintableUtf8(journal) + " yet: the trainer writes it at the end of each run");
    return true;
  }
  ReportError("cannot read the journal " + PrintableUtf8(journal) + ": " + DescribeError(error));
  return false;
}

bool WriteText(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

// Writes `svg` as the file `path`, created or emptied first: 0 or the
// operating system's code of the step that failed.
int WriteSvg(const std::string& path, const std::string& svg) {
  const int file = FileOps.Create(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return errno;
  int error = WriteWholeAt(file, svg.data(), svg.size(), 0);
  if (FileOps.Close(file) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

int RunHistory(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(
      arguments, {"history", kHistoryHelp, {{"svg", true}, {"journal", true}}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  const std::string table_path = TableFileName(parsed.Operands[0]);
  std::vector<JournalEntry> entries;
  if (!ReadRuns(parsed, table_path, entries)) return kExitFileError;
  const std::vector<HistoryDay> days = GatherHistoryDays(entries);
  if (HasOption(parsed, "svg")) {
    const std::string out = OptionValue(parsed, "svg");
    if (const int error = WriteSvg(out, DrawHistorySvg(days, "Progress on " + PrintableUtf8(table_path)))) {
      ReportError("cannot write " + PrintableUtf8(out) + ": " + DescribeError(error));
      return kExitFileError;
    }
    return kExitSuccess;
  }
  const std::string text = days.empty() ? "no runs on " + PrintableUtf8(table_path) + " in the journal\n"
                                        : "Progress on " + PrintableUtf8(table_path) + "\n" +
                                              DrawHistoryChart(days, kChartBarWidth);
  if (!WriteText(text)) {
    ReportError("cannot write to standard output");
    return kExitFileError;
  }
  return kExitSuccess;
}

int RunDue(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed =
      ReadCommandLine(arguments, {"due", kDueHelp, {{"journal", true}}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  TableImage image{};
  if (const int refused = ReadTableForLooking(parsed.Operands[0], "read", image)) return refused;
  std::vector<JournalEntry> entries;
  if (!ReadRuns(parsed, image.Path, entries)) return kExitFileError;
  const int64_t today = DayToday();
  if (!WriteText(DescribeDueLevels(FindDueLevels(entries, CountPairs(image), today), today))) {
    ReportError("cannot write to standard output");
    return kExitFileError;
  }
  return kExitSuccess;
}
