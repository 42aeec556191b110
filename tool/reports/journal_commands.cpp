// nelvas-table history and due: what the session journal tells about a
// table, over time and for today.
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
#include "tool/reports/due_levels.h"
#include "tool/reports/file_beside.h"
#include "tool/reports/history_chart.h"
#include "tool/reports/journal_reading.h"
#include "tool/standard_output.h"
#include "tool/tables/table_access.h"
#include "tool/tool_commands.h"

namespace {

// Both commands read the journal through ReadRuns, which hands each run on the table to a
// callback. history keeps the runs, gathers them into days and draws these as a chart or an SVG
// file; due keeps no run and only notes the last drill of each level, to be set against the words
// the table has on it now. Steps that can refuse return 0 to go on or the exit code to end with,
// and the report is put out only after all of them have passed.
constexpr const char* kHistoryHelp =
    "Usage: nelvas-table history FILE [--svg OUT.svg] [--journal JOURNAL]\n"
    "Shows the progress on the word table FILE over time, from the session\n"
    "journal that the trainer keeps in its working directory (nelvas-history.tsv,\n"
    "or JOURNAL): per day the words on levels 1-3, 4-6 and 7-9 in each direction\n"
    "at the end of the day's last run, and the answers judged right and wrong,\n"
    "as a chart as wide as the terminal (80 columns without one). With --svg the\n"
    "same goes as a picture (SVG) to OUT.svg, which a browser shows; it is written\n"
    "beside OUT.svg and renamed over it, and never over the table or the journal.\n"
    "A journal line that cannot be read is skipped with a notice. Only a regular\n"
    "file with one name is read as the journal; a missing JOURNAL, and a FILE that\n"
    "is not there, are exit code 3.\n";

constexpr const char* kDueHelp =
    "Usage: nelvas-table due FILE [--journal JOURNAL]\n"
    "Tells which levels of the word table FILE are due today: a level k that\n"
    "has not been drilled for 2^(k-1) days or more (1, 2, 4, ... 256 days) in a\n"
    "direction, from the session journal that the trainer keeps in its working\n"
    "directory (nelvas-history.tsv, or JOURNAL). Prints each direction's due\n"
    "levels with their words and when each was drilled last, most overdue first,\n"
    "or \"nothing is due\". Levels without words are never due; level 0 holds the\n"
    "words not yet taken up. FILE is only read, also while a trainer drills it.\n"
    "Only a regular file with one name is read as the journal; a missing JOURNAL\n"
    "is exit code 3.\n";

// Today as days since 1970-01-01, by the seam's clock.
int64_t DayToday() {
  // Goes by the calendar date and not by a count of seconds, so the result is a whole day number
  // that can be set against the journal's days.
  const CalendarDate today = TodaysDate();
  return DaysOfDate(today.Year, today.Month, today.Day);
}

// The one place that settles the journal's name, so that the checks against overwriting look at
// the same file that ReadRuns reads.
std::string JournalOf(const ParsedArguments& parsed) {
  return HasOption(parsed, "journal") ? OptionValue(parsed, "journal") : kJournalFileName;
}

// Calls visit(run) for the journal's runs on the table. The trainer's
// journal not yet written holds no runs; a journal named with --journal
// must be there.
int ReadRuns(const ParsedArguments& parsed, const std::string& table_path,
             const std::function<void(const JournalEntry&)>& visit) {
  const std::string journal = JournalOf(parsed);
  std::string why_not;
  bool missing = false;
  if (ForEachRunOf(journal, table_path, visit, why_not, missing)) return 0;
  // Only the default journal may be missing: the run goes on with no runs and a notice, as before
  // a first training. A missing file named with --journal, or a journal that is there but cannot
  // be read, falls through to the error.
  if (missing && !HasOption(parsed, "journal")) {
    ReportError("no journal " + journal + " yet: the trainer writes it at the end of each run");
    return 0;
  }
  ReportError("cannot read the journal " + journal + ": " + why_not);
  return kExitFileError;
}

// Refuses a command whose standard output is the table or the journal it reads.
int RefuseOutputOntoInput(const ParsedArguments& parsed, const std::string& table_path) {
  // The first refusal wins, so with the table and the journal both at fault only the table is
  // reported.
  if (const int refused = RefuseOutputOnto(table_path, "the table")) return refused;
  return RefuseOutputOnto(JournalOf(parsed), "the journal");
}

// history reads no record of the table, but a name that names no file is
// refused as due refuses it, rather than reported as a table without runs.
int RefuseMissingTable(const std::string& table_path) {
  struct stat status {};
  // Asks only whether the name leads to something. A table that is there but may not be opened
  // passes, since history does not need its contents.
  if (FileOps.StatPath(table_path.c_str(), &status) == 0) return 0;
  ReportError("cannot read " + table_path + ": " + DescribeError(errno));
  return kExitFileError;
}

// The picture goes beside OUT and is renamed over it; never onto the table
// or the journal, which a rename would replace.
int WriteSvg(const ParsedArguments& parsed, const std::string& table_path, const std::string& svg) {
  const std::string out = OptionValue(parsed, "svg");
  // A symbolic link has the file behind it replaced, so that file is what must differ from the
  // inputs; comparing OUT by its own name could miss a link to the table.
  const std::string target = FileBehind(out);
  // Both pairs must deduce to the same type, a string and a const char*, for the braced list to
  // compile. JournalOf returns a string for that reason too, even when the name is the constant.
  for (const auto& [input, what] : {std::pair{table_path, "the table"}, std::pair{JournalOf(parsed), "the journal"}}) {
    if (IsSameFile(target, input)) {
      ReportError("cannot write " + out + ": it is " + what + " " + input + "; nothing was written");
      return kExitFileError;
    }
  }
  std::string failure;
  switch (WriteFileBeside(out, svg, failure)) {
    case FileBesideOutcome::kWritten:
      return kExitSuccess;
    case FileBesideOutcome::kWrittenNotDurable:
      ReportError(out + " is written, but a power cut soon may undo it: " + failure);
      return kExitNotDurable;
    case FileBesideOutcome::kNotWritten:
      break;
  }
  ReportError("cannot write " + out + ": " + failure);
  return kExitFileError;
}

}  // namespace

int RunHistory(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(
      arguments, {"history", kHistoryHelp, {{"svg", true}, {"journal", true}}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  const std::string table_path = TableFileName(parsed.Operands[0]);
  if (const int refused = RefuseOutputOntoInput(parsed, table_path)) return refused;
  // Stands before the journal is read, so a mistyped FILE gives an error and not the message that
  // there are no runs.
  if (const int refused = RefuseMissingTable(table_path)) return refused;
  // The runs are held together because GatherHistoryDays takes them as one list. It stays empty
  // when the default journal is not there yet, which leads to the message about no runs below.
  std::vector<JournalEntry> entries;
  const auto gather = [&entries](const JournalEntry& run) { entries.push_back(run); };
  if (const int refused = ReadRuns(parsed, table_path, gather)) return refused;
  const std::vector<HistoryDay> days = GatherHistoryDays(entries);
  // The title takes the path as it is, since DrawHistorySvg escapes it for XML; the terminal text
  // below passes it through PrintableUtf8 instead. Without any days a picture is still written,
  // saying so.
  if (HasOption(parsed, "svg")) return WriteSvg(parsed, table_path, DrawHistorySvg(days, "Progress on " + table_path));
  const std::string text = days.empty() ? "no runs on " + PrintableUtf8(table_path) + " in the journal\n"
                                        : "Progress on " + PrintableUtf8(table_path) + "\n" +
                                              DrawHistoryChart(days, OutputColumns());
  return WriteStandardOutput(text) ? kExitSuccess : kExitFileError;
}

int RunDue(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed =
      ReadCommandLine(arguments, {"due", kDueHelp, {{"journal", true}}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  // Stands ahead of every read and write, so a refused run has put nothing into the journal.
  if (const int refused = RefuseOutputOnto(JournalOf(parsed), "the journal")) return refused;
  PairCounts counts;
  std::string path;
  // Fills `path` as well as the counts. ReadRuns needs that path to tell which of the journal's
  // runs belong to this table, so this step has to come first.
  if (const int refused = CountLevelsOfTable(parsed.Operands[0], "read", path, counts)) return refused;
  // Starts with every level never drilled, and the callback then notes each run as it is read, so
  // a long journal needs no list in memory.
  LastDrills last = NoDrillsYet();
  if (const int refused = ReadRuns(parsed, path, [&last](const JournalEntry& run) { NoteDrills(run, last); })) {
    return refused;
  }
  // Taken once and given to both calls, so that a run across midnight cannot choose the levels by
  // one day and describe them by the next.
  const int64_t today = DayToday();
  return WriteStandardOutput(DescribeDueLevels(FindDueLevels(last, counts, today), today)) ? kExitSuccess : kExitFileError;
}
