/*
 * Builds one log entry from the current record of TheTable and the settings in ReviewNotes, and
 * appends it at once. Both words are read during the call, so the judged record must still be
 * current then. A failed append leaves its trace only in ReviewNotes.
 */
#include "shell/review_notes.h"

#include <string_view>
#include <vector>

#include "journal/journal_line.h"
#include "pairs/word_pairs.h"
#include "reviews/review_log.h"
#include "seam/clock.h"
#include "shell/shell_state.h"

ReviewNoting ReviewNotes;

namespace {

// The stored bytes of a word field of the current record, blanks and all.
// TableStatus stays as the level's write left it.
std::string StoredWord(const char* field) {
  const auto status = TableStatus;
  std::string word = GetText(TheTable, field);
  TableStatus = status;
  return word;
}

}  // namespace

void NoteReview(int direction, int before, int after, bool right) {
  if (ReviewNotes.Table.empty()) return;
  std::vector<ReviewEntry> entries(1);
  ReviewEntry& entry = entries[0];
  entry.Time = FormatJournalTime(SecondsNow());
  entry.Table = ReviewNotes.Table;
  AppendLoggedEsperanto(entry.Esperanto, TheTable.WordCodePage, StoredWord(kEsperantoField));
  AppendLoggedGerman(entry.German, TheTable.WordCodePage, StoredWord(kGermanField));
  entry.Direction = direction;
  entry.Right = right;
  entry.Drill = ReviewNotes.Drill;
  entry.LevelBefore = before;
  entry.LevelAfter = after;
  std::string why_not;
  if (AppendReviews(entries, ReviewNotes.Path, why_not)) return;
  // Only the step of Missed from 0 to 1 stores a reason; a second failure makes it 2 and keeps the
  // first.
  if (ReviewNotes.Missed++ == 0) ReviewNotes.Problem = why_not;
}
