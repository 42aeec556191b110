// nelvas-table due: which words are due, each by its own memory as the
// review log tells it, or, without a log, which levels are due by the
// session journal.
#include <cmath>
#include <cstdlib>

#include "reviews/word_schedule.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/reports/due_levels.h"
#include "tool/reports/pair_counts.h"
#include "tool/reports/report_sources.h"
#include "tool/reports/word_due.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

namespace {

// Settles the day and the desired retention, then takes one of two paths to the report. When a
// review log is found, or a word list is asked for, the table's words go into a WordSchedule,
// which the log's answers and then the journal's drill days complete, and the report is written
// from it. Otherwise the counts per level and the drill days are enough to tell the levels due.
// The readers of table, journal and log return 0 to go on or an exit code that is handed straight
// back, and the path filled in by the table's reader is what the other two work from.
constexpr const char* kDueHelp =
    "Usage: nelvas-table due FILE [--words] [--tsv] [--on YYYY-MM-DD] [--retention R]\n"
    "                         [--journal JOURNAL] [--reviews LOG]\n"
    "Tells which words of the word table FILE are due today, each by its own\n"
    "memory: the review log that the trainer keeps (nelvas-reviews.tsv, or LOG)\n"
    "holds every answer, and the memory model FSRS-6 gives each word and\n"
    "direction its stability, difficulty and the day its predicted recall\n"
    "falls to the desired retention R (0.90 unless given). Prints per direction\n"
    "the words due and overdue and those coming due in the next 7 and 30 days.\n"
    "  --words     lists the words due instead, most overdue (lowest predicted\n"
    "              recall) first: record, words, level, last review, due day, recall\n"
    "  --tsv       the same list as tab-separated columns with a header line:\n"
    "              record, direction, esperanto, german, level, last, stability,\n"
    "              difficulty, due, recall\n"
    "  --on DAY    answers for another day than today\n"
    "  --retention R   the desired retention, above 0 and at most 1\n"
    "A word on a level above 0 that the log does not know is estimated from its\n"
    "level k (stability 2^(k-1) days) and the day the session journal\n"
    "(nelvas-history.tsv, or JOURNAL) last tells a drill of level k; without such\n"
    "a drill it is due today. Level 0 holds the words not yet taken up: never due.\n"
    "Without a review log due says so and tells which levels are due instead: a\n"
    "level k not drilled for 2^(k-1) days or more. Without JOURNAL or LOG the one\n"
    "in the working directory is read, else the one beside FILE, and its name is\n"
    "told. FILE is only read, also while a trainer drills it. Only a regular file\n"
    "with one name is read as the journal or the log; a missing JOURNAL or LOG\n"
    "is exit code 3.\n";

// The day --on names, or today.
bool DayAsked(const ParsedArguments& parsed, int64_t& day) {
  if (!HasOption(parsed, "on")) {
    day = DayToday();
    return true;
  }
  const std::string text = OptionValue(parsed, "on");
  // The length check holds the text to the ten characters of YYYY-MM-DD, so nothing may follow the
  // day; JournalDay judges the rest.
  return text.size() == 10 && JournalDay(text, day);
}

// Leaves kDefaultRetention when the option is absent. On false `retention` holds whatever strtod
// made of the text, so the caller must stop and not use it.
bool RetentionAsked(const ParsedArguments& parsed, double& retention) {
  retention = kDefaultRetention;
  if (!HasOption(parsed, "retention")) return true;
  const std::string text = OptionValue(parsed, "retention");
  char* end = nullptr;
  // strtod stops at the first character it cannot use, so `end` must reach the end of the text:
  // "0.9" passes, "0.9x" leaves `end` at the x and is refused. Empty text needs its own test,
  // since there `end` is at the end as well.
  retention = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(retention) && retention > 0 &&
         retention <= 1;
}

int UsageError(const std::string& problem) {
  ReportError(problem);
  return kExitUsage;
}

// Without a review log: the levels due, as the journal tells them.
int DescribeDueLevelsInstead(const LevelDrillDays& drills, const PairCounts& counts, int64_t day) {
  // FindDueLevels takes LastDrills, so the days are copied cell by cell. Directions count from 1,
  // so row 0 stays as NoDrillsYet set it.
  LastDrills last = NoDrillsYet();
  for (int d = 1; d <= 2; ++d) {
    for (int k = 0; k < kCountedLevels; ++k) last.Days[d][k] = drills.Days[d][k];
  }
  return WriteStandardOutput(DescribeDueLevels(FindDueLevels(last, counts, day), day)) ? kExitSuccess : kExitFileError;
}

std::string NoReviewLogNotice(bool listing) {
  return std::string("no review log ") + kReviewLogFileName + " yet, here or beside the table: " +
         (listing ? "each word is estimated from its level" : "the levels due follow");
}

// due where no review log stands: the levels due, from the counts alone.
int DueLevelsWithoutLog(const ParsedArguments& parsed, int64_t day) {
  PairCounts counts;
  std::string path;
  if (const int refused = CountLevelsOfTable(parsed.Operands[0], "read", path, counts)) return refused;
  LevelDrillDays drills;
  std::string journal;
  if (const int refused = ReadDrillsOfTable(parsed, path, day, drills, journal)) return refused;
  // The notice promises that the levels follow, so it waits until table and journal have been read
  // without a refusal.
  ReportError(NoReviewLogNotice(false));
  return DescribeDueLevelsInstead(drills, counts, day);
}

// The sources read, for a person: on standard output before the report,
// or on standard error before the columns of --tsv.
std::string SourcesRead(const std::string& log, long reviews, const std::string& journal) {
  // Only a count of 1 takes the singular: "1 answer", but "0 answers" and "2 answers".
  std::string text = "from the review log " + PrintableUtf8(log) + " (" + std::to_string(reviews) +
                     (reviews == 1 ? " answer" : " answers") + " on this table)";
  if (!journal.empty()) text += " and the journal " + PrintableUtf8(journal);
  return text;
}

}  // namespace

int RunDue(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(
      arguments, {"due", kDueHelp,
                  {{"journal", true}, {"reviews", true}, {"words", false}, {"tsv", false}, {"on", true},
                   {"retention", true}},
                  1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  int64_t day = 0;
  double retention = kDefaultRetention;
  // Both option values are judged before the table, the journal or the log is read, so a mistyped
  // one ends the run early.
  if (!DayAsked(parsed, day)) return UsageError("--on takes a day as YYYY-MM-DD, such as 2024-05-01");
  if (!RetentionAsked(parsed, retention)) return UsageError("--retention takes a number above 0 and at most 1, such as 0.9");
  const std::string table_name = TableFileName(parsed.Operands[0]);
  if (const int refused = RefuseOutputOntoInputs(parsed, table_name)) return refused;
  const bool listing = HasOption(parsed, "words") || HasOption(parsed, "tsv");
  // Without a review log the level view needs the counts alone: no word is
  // scheduled, which would cost four times an export of a large table.
  if (!listing && NoReviewLogThere(parsed, table_name)) return DueLevelsWithoutLog(parsed, day);
  WordSchedule schedule;
  // The retention enters the schedule with the memory model, so the model must be in place before
  // ScheduleTable adds the words.
  StartSchedule(schedule, DefaultMemoryModel(retention));
  PairCounts counts;
  std::string path;
  if (const int refused = ScheduleTable(parsed.Operands[0], path, schedule, counts)) return refused;
  LevelDrillDays drills;
  std::string journal;
  // The drill days serve two ends: FinishSchedule needs them, and so does the level view if no log
  // turns up below.
  if (const int refused = ReadDrillsOfTable(parsed, path, day, drills, journal)) return refused;
  ReviewTotals totals;
  std::string log;
  if (const int refused = ReadScheduleOfTable(parsed, path, day, schedule, totals, log)) return refused;
  const long reviews = totals.Applied;
  // Two cases come here: a list was asked for without a log, and its words are then estimated; or
  // a log was found by the look above but not by this read, and the plain report falls back to the
  // levels.
  if (log.empty()) {
    ReportError(NoReviewLogNotice(listing));
    if (!listing) return DescribeDueLevelsInstead(drills, counts, day);
  }
  // Comes after the log has been applied, because the estimate from level and drill day is meant
  // for words the log does not know.
  FinishSchedule(schedule, drills, day);
  const std::string sources = log.empty() ? "" : SourcesRead(log, reviews, journal);
  if (HasOption(parsed, "tsv")) {
    // Standard output must hold nothing but the columns, so that another program can read them;
    // the sources go out as a notice.
    if (!sources.empty()) ReportError("due " + sources);
    return WriteDueWordsTsv(schedule, day, WriteStandardOutput) ? kExitSuccess : kExitFileError;
  }
  const std::string head = sources.empty() ? "" : "Due on " + DateOfDays(day) + ", " + sources + ":\n";
  if (!WriteStandardOutput(head)) return kExitFileError;
  // --tsv has returned by now, so it wins when both list options are given.
  const bool written = HasOption(parsed, "words") ? WriteDueWords(schedule, day, WriteStandardOutput)
                                                  : WriteStandardOutput(DescribeDueWords(schedule, day));
  return written ? kExitSuccess : kExitFileError;
}
