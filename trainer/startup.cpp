#include "trainer/startup.h"


#include "console/screen.h"
#include "drills/drills.h"
#include "pairs/word_pairs.h"
#include "seam/clock.h"
#include "shell/open_run_table.h"
#include "shell/prompts.h"
#include "shell/random.h"
#include "shell/review_notes.h"
#include "shell/shell_state.h"
#include "shell/table_replacement.h"
#include "text/text_conversion.h"
#include "trainer/greeting.h"
#include "trainer/menus.h"
#include "trainer/progress_file.h"
#include "trainer/replacement_notice.h"
#include "trainer/session_journal.h"
#include "trainer/table_name.h"

namespace {

void ReleaseTable() { ReleaseRunTable(TheTable); }

// Writes the prompt and takes the single argument, or the typed line, as
// the name. False when there is no name to open: an empty one, or input
// that ended before Enter.
bool ObtainTableName(const std::vector<std::string>& arguments, std::string& name) {
  ResetScreen();
  WriteText("Datenara nomo : ");
  if (arguments.size() == 1) {
    name = arguments[0];
    WriteText(ScreenTextOf(name));
    EndLine();
  } else {
    name = FileNameOfTyped(ReadLine());
    if (InputEnded()) return false;
  }
  return !name.empty();
}

// A name in a message for standard error, its control characters escaped:
// a name can hold escape sequences meant for the learner's terminal.
std::string Quoted(const std::string& text) { return "\"" + PrintableUtf8(text) + "\""; }

// Opens the table. A table the run cannot serve is not run on an empty
// handle: the reason goes into `problem` and the handle is released.
bool OpenTheTable(const std::string& name, std::string& problem) {
  std::string why;
  if (OpenRunTable(TheTable, name, why)) return true;
  problem = "cannot open the table " + Quoted(TableFileName(name)) + ": " + why;
  return false;
}

// Joins one more problem to those already found, one per line.
void AddProblem(std::string& problem, const std::string& more) {
  if (!problem.empty()) problem += '\n';
  problem += more;
}

// Saves the progress, closes the table, notes the run in the journal and
// tells whether every change reached the file. A progress file that cannot
// be written does not fail the run: the levels it keeps are a convenience,
// the table is what matters. But the learner is told, since the next run
// starts elsewhere. A journal that cannot be written is passed over, and
// the learner told so.
int ShutDown(const std::string& name, int64_t start, std::string& problem) {
  const bool progress_saved = WriteProgressFile(name);
  CloseTable(TheTable);
  StopWatchingRunTable();
  // The journal names the file that holds the run's levels: a table written
  // beside the name, when the run went on there.
  std::string journal_problem;
  const bool noted = AppendJournalLine(EntryOfRun(RunFile.Path, start, SecondsNow()), kJournalFileName,
                                       &journal_problem);
  const int16_t failure = WriteFailure;
  ReleaseTable();
  if (failure != 0) {
    AddProblem(problem, "changes to the table " + Quoted(TableFileName(name)) +
                            " may not have reached the disk: " + DescribeTableStatus(failure));
  }
  const std::string beside = BesideTableProblem();
  if (!beside.empty()) AddProblem(problem, beside);
  if (!progress_saved) {
    AddProblem(problem, std::string("the levels drilled last were not saved: ") + Quoted(kProgressFileName) +
                            " could not be written in the working directory");
  }
  if (!noted) {
    AddProblem(problem, std::string("the run was not noted in the journal ") + Quoted(kJournalFileName) + ": " +
                            journal_problem);
  }
  if (!ReviewNotes.ReadProblem.empty()) {
    AddProblem(problem, "the review log " + Quoted(ReviewNotes.Path) + " could not be read: " + ReviewNotes.ReadProblem +
                            "; the due drill went by the levels alone");
  }
  if (ReviewNotes.Missed != 0) {
    AddProblem(problem, std::to_string(ReviewNotes.Missed) + (ReviewNotes.Missed == 1 ? " answer was" : " answers were") +
                            " not noted in the review log " + Quoted(ReviewNotes.Path) + ": " + ReviewNotes.Problem);
  }
  ReviewNotes = ReviewNoting{};
  return failure == 0 && beside.empty() ? 0 : 1;
}

}  // namespace

// The main menu's notice on a day without words due: "Today no word is to
// be repeated." ("ú" is the Esperanto u with breve in code page 437.)
constexpr const char* kNothingDueNotice = "Hodia\xA3 neniu vorto estas ripetota.";

// The due drill of --due, then the main menu; with nothing due, the main
// menu says so on its last row.
void DrillDueWordsThenMenu(int due_words) {
  const bool something_due = RunDueDrill(due_words) > 0;
  if (InputEnded()) return;
  MainMenu(something_due ? "" : kNothingDueNotice);
}

int RunSession(const std::vector<std::string>& arguments, std::string& problem, int due_words) {
  SetTextColour(kLightGrey);
  SetBackgroundColour(kBlack);
  // The storage's shared values as at program start, also for a second
  // session in the same process.
  TableStatus = 0;
  EndOfTable = false;
  WriteFailure = 0;
  ReleaseTable();
  problem.clear();
  SeedRandomFromClock();
  std::string name;
  if (!ObtainTableName(arguments, name)) return 0;
  if (!OpenTheTable(name, problem)) return 1;
  WatchRunTable(TableFileName(name));
  const int64_t start = SecondsNow();
  ReviewNotes = ReviewNoting{};
  ReviewNotes.Table = TableFileName(name);
  ReadProgressFile();
  ShowGreeting();
  if (!InputEnded()) {
    if (due_words > 0) {
      DrillDueWordsThenMenu(due_words);
    } else {
      MainMenu();
    }
  }
  return ShutDown(name, start, problem);
}
