#include "tool/reports/report_sources.h"

#include <fcntl.h>

#include <cerrno>

#include <map>
#include <string_view>

#include "files/leftover_files.h"
#include "reviews/review_log.h"
#include "reviews/schedule_reading.h"
#include "reviews/table_drills.h"
#include "seam/clock.h"
#include "text/text_conversion.h"
#include "tool/reports/journal_reading.h"
#include "seam/file_ops.h"
#include "tool/reports/log_choice.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

namespace {

std::string Named(const ParsedArguments& parsed, const char* option) {
  return HasOption(parsed, option) ? OptionValue(parsed, option) : "";
}

// Whether a review line's table (escaped, as the log holds it) is the
// table at `table_path`: each name of the log is judged once, as the
// journal's names are (IsRunOnTable).
struct TableOfReviews {
  const std::string& LogPath;
  const std::string& TablePath;
  std::map<std::string, bool, std::less<>> Judged;  // escaped name -> whether it is the table
  bool Judging = false;                              // whether a name was judged yet
  std::string Previous;                              // the name judged last: the next line names it too, mostly
  bool LastIsTable = false;                          // what it was

  bool Holds(std::string_view escaped) {
    if (Judging && escaped == Previous) return LastIsTable;
    auto place = Judged.find(escaped);
    if (place == Judged.end()) {
      JournalEntry named;
      const bool readable = UnescapeReviewText(escaped, named.Table);
      place = Judged.emplace(std::string(escaped), readable && IsRunOnTable(named, LogPath, TablePath)).first;
    }
    Judging = true;
    Previous = place->first;
    LastIsTable = place->second;
    return LastIsTable;
  }
};

}  // namespace

int64_t DayToday() {
  const CalendarDate today = TodaysDate();
  return DaysOfDate(today.Year, today.Month, today.Day);
}

namespace {

// What a journal that could not be read gives: missing where none was
// named (another candidate may stand), else refused with its reason told.
LogTry JournalNotRead(const std::string& journal, const std::string& why_not, bool missing, bool named) {
  if (missing && !named) return LogTry::kMissing;
  ReportError("cannot read the journal " + journal + ": " + why_not);
  return LogTry::kRefused;
}

// The exit code once a journal was chosen: a refused one fails; none at
// all is told and is no failure (the trainer has not ended a run yet).
int JournalChosen(bool refused, const std::string& read_from) {
  if (refused) return kExitFileError;
  if (read_from.empty()) {
    ReportError(std::string("no journal ") + kJournalFileName + " yet: the trainer writes it at the end of each run");
  }
  return 0;
}

}  // namespace

int ReadRuns(const ParsedArguments& parsed, const std::string& table_path,
             const std::function<void(const JournalEntry&)>& visit, std::string& read_from) {
  const bool named = HasOption(parsed, "journal");
  bool refused = false;
  read_from = ChooseLog(LogCandidates(Named(parsed, "journal"), kJournalFileName, table_path),
                        [&](const std::string& journal) {
                          std::string why_not;
                          bool missing = false;
                          long runs = 0;
                          const auto count = [&](const JournalEntry& run) {
                            ++runs;
                            visit(run);
                          };
                          if (ForEachRunOf(journal, table_path, count, why_not, missing)) {
                            return runs > 0 ? LogTry::kLinesOfTable : LogTry::kNoneOfTable;
                          }
                          return JournalNotRead(journal, why_not, missing, named);
                        },
                        refused);
  return JournalChosen(refused, read_from);
}

namespace {

// What a checkpoint of the journal at `journal` for the table at
// `table_path` is of: both as they are found once every link is followed.
std::string JournalCheckpointKey(const std::string& journal, const std::string& table_path) {
  return "nelvas-table journal\n" + FileBehind(journal) + "\n" + FileBehind(table_path);
}

}  // namespace

int ReadDrillsOfTable(const ParsedArguments& parsed, const std::string& table_path, int64_t last_day,
                      LevelDrillDays& drills, std::string& read_from) {
  const bool named = HasOption(parsed, "journal");
  bool refused = false;
  drills = NoLevelDrills();
  read_from = ChooseLog(LogCandidates(Named(parsed, "journal"), kJournalFileName, table_path),
                        [&](const std::string& journal) {
                          TableDrillsReading how;
                          how.IsOurTable = [&](const std::string& table) {
                            JournalEntry named_run;
                            named_run.Table = table;
                            return IsRunOnTable(named_run, journal, table_path);
                          };
                          how.NoJournalLine = [&journal](long line) { SayNoJournalLine(journal, line); };
                          how.Key = JournalCheckpointKey(journal, table_path);
                          how.CheckpointFolder = CheckpointFolder();
                          how.LastDay = last_day;
                          TableDrills found;
                          std::string why_not;
                          bool missing = false;
                          if (ReadTableDrills(journal, how, found, why_not, missing)) {
                            if (found.Runs == 0) return LogTry::kNoneOfTable;
                            drills = found.Drills;
                            return LogTry::kLinesOfTable;
                          }
                          return JournalNotRead(journal, why_not, missing, named);
                        },
                        refused);
  return JournalChosen(refused, read_from);
}

namespace {

// Reads the review log chosen among the candidates (--reviews, the working
// directory's, the one beside the table) by `read_log`, which reads one
// and tells whether it could and how many lines of the table it holds.
int ChooseAndReadReviews(const ParsedArguments& parsed, const std::string& table_path,
                         const std::function<bool(const std::string& log, TableOfReviews& table, long& lines,
                                                  ReviewLogReading& reading, std::string& why_not)>& read_log,
                         std::string& read_from) {
  const bool named = HasOption(parsed, "reviews");
  bool refused = false;
  read_from = ChooseLog(LogCandidates(Named(parsed, "reviews"), kReviewLogFileName, table_path),
                        [&](const std::string& log) {
                          TableOfReviews table{log, table_path, {}, false, {}, false};
                          long lines = 0;
                          ReviewLogReading reading;
                          std::string why_not;
                          if (read_log(log, table, lines, reading, why_not)) {
                            if (reading.DamagedLines != 0) ReportError(DamagedLinesNotice(PrintableUtf8(log), reading));
                            return lines > 0 ? LogTry::kLinesOfTable : LogTry::kNoneOfTable;
                          }
                          if (reading.Missing && !named) return LogTry::kMissing;
                          ReportError("cannot read the review log " + log + ": " + why_not);
                          return LogTry::kRefused;
                        },
                        refused);
  return refused ? kExitFileError : 0;
}

// What a checkpoint of the log at `log` for the table at `table_path` is
// of: both as they are found once every link is followed.
std::string CheckpointKey(const std::string& log, const std::string& table_path) {
  return "nelvas-table\n" + FileBehind(log) + "\n" + FileBehind(table_path);
}

}  // namespace

int ReadReviews(const ParsedArguments& parsed, const std::string& table_path, const WordSchedule* schedule,
                const std::function<void(const ReviewWindow&)>& take, std::string& read_from) {
  return ChooseAndReadReviews(
      parsed, table_path,
      [&](const std::string& log, TableOfReviews& table, long& lines, ReviewLogReading& reading,
          std::string& why_not) {
        const auto count_and_take = [&](const ReviewWindow& window) {
          for (const auto& list : window.Lists) lines += long(list.size());
          take(window);
        };
        ReviewScan scan;
        scan.IsOurTable = [&table](std::string_view escaped) { return table.Holds(escaped); };
        scan.Schedule = schedule;
        return ScanReviews(log, scan, count_and_take, reading, why_not);
      },
      read_from);
}

int ReadScheduleOfTable(const ParsedArguments& parsed, const std::string& table_path, int64_t last_day,
                        WordSchedule& schedule, ReviewTotals& totals, std::string& read_from) {
  return ChooseAndReadReviews(
      parsed, table_path,
      [&](const std::string& log, TableOfReviews& table, long& lines, ReviewLogReading& reading,
          std::string& why_not) {
        ScheduleReading how;
        how.IsOurTable = [&table](std::string_view escaped) { return table.Holds(escaped); };
        how.Key = CheckpointKey(log, table_path);
        how.CheckpointFolder = CheckpointFolder();
        how.LastDay = last_day;
        const bool read = ReadScheduleReviews(log, how, schedule, totals, reading, why_not);
        lines = totals.TableLines;
        return read;
      },
      read_from);
}

bool NoReviewLogThere(const ParsedArguments& parsed, const std::string& table_path) {
  if (!Named(parsed, "reviews").empty()) return false;
  for (const std::string& log : LogCandidates("", kReviewLogFileName, table_path)) {
    const int file = FileOps.Open(log.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file >= 0) FileOps.Close(file);
    if (file >= 0 || errno != ENOENT) return false;
  }
  return true;
}

int RefuseOutputOntoInputs(const ParsedArguments& parsed, const std::string& table_path) {
  if (const int refused = RefuseOutputOnto(table_path, "the table")) return refused;
  for (const std::string& journal : LogCandidates(Named(parsed, "journal"), kJournalFileName, table_path)) {
    if (const int refused = RefuseOutputOnto(journal, "the journal")) return refused;
  }
  for (const std::string& log : LogCandidates(Named(parsed, "reviews"), kReviewLogFileName, table_path)) {
    if (const int refused = RefuseOutputOnto(log, "the review log")) return refused;
  }
  return 0;
}
