// The normal drill: every word of one level in one direction, in random
// order, answered by typing the translation.
#include <string>

#include "console/screen.h"
#include "drills/drill_loop.h"
#include "drills/drills.h"
#include "pairs/word_pairs.h"
#include "shell/prompts.h"
#include "shell/review_notes.h"
#include "shell/shell_state.h"

namespace {

// One question of the normal drill: a word taken at random from the list.
bool AskOneWord(const DrillStart& start, DrillList& list) {
  const int words_left = list.Count;
  return AskTypedAnswer(start.Direction, start.Level, words_left, TakeRandomWord(list));
}

}  // namespace

bool AskTypedAnswer(int direction, int level, int words_left, uint16_t record) {
  ResetScreen();
  WriteDrillHeader(kTypedHeaderRow, level, words_left, "  #=Finu");
  GoToRecord(TheTable, record);
  const std::string german = GetWord(TheTable, kGermanField);
  const std::string esperanto = GetWord(TheTable, kEsperantoField);
  WriteQuestion(direction, german, esperanto);
  WriteText("?:");
  const std::string answer = ReadLine();
  // A line cut short by the end of input is no answer.
  if (InputEnded()) return false;
  if (!answer.empty() && answer[0] == '#') return false;
  const bool esperanto_asked = direction == kDirectionGermanToEsperanto;
  JudgeAnswer(esperanto_asked ? esperanto : german, answer, direction, level);
  return !InputEnded();
}

void RunNormalDrill(char direction_key) {
  ReviewNotes.Drill = kNormalDrill;
  RunDrill(direction_key, true, AskOneWord);
}
