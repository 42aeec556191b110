// The due drill of "nelvas --due": before the main menu, the words due
// today by their memory, most overdue first, on the normal drill's screens.
#include <vector>

#include "drills/drill_loop.h"
#include "drills/drills.h"
#include "drills/due_words.h"
#include "journal/journal_line.h"
#include "reviews/review_line.h"
#include "seam/clock.h"
#include "shell/review_notes.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"

int RunDueDrill(int most) {
  const CalendarDate date = TodaysDate();
  const std::vector<DueQuestion> questions = ChooseDueWords(most, DaysOfDate(date.Year, date.Month, date.Day));
  ReviewNotes.Drill = kDueDrill;
  for (size_t k = 0; k < questions.size(); ++k) {
    const DueQuestion& question = questions[k];
    GoToRecord(TheTable, question.Record);
    // The level the word stands on now: the old level of its verdict.
    const int level = ReadLevel(question.Direction);
    if (level < 0 || level >= kLevels) continue;
    if (!AskTypedAnswer(question.Direction, level, int(questions.size() - k), question.Record)) break;
  }
  ReviewNotes.Drill = kNormalDrill;
  return int(questions.size());
}
