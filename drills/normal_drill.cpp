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

constexpr int kHeaderRow = 16;  // the question follows on row 19, the answer on 20

// One question. False when the drill ends here: "#" typed, or input ended.
bool AskOneWord(const DrillStart& start, DrillList& list) {
  ResetScreen();
  WriteDrillHeader(kHeaderRow, start.Level, list.Count, "  #=Finu");
  GoToRecord(TheTable, TakeRandomWord(list));
  const std::string german = GetWord(TheTable, kGermanField);
  const std::string esperanto = GetWord(TheTable, kEsperantoField);
  WriteQuestion(start.Direction, german, esperanto);
  WriteText("?:");
  const std::string answer = ReadLine();
  // A line cut short by the end of input is no answer.
  if (InputEnded()) return false;
  if (!answer.empty() && answer[0] == '#') return false;
  const bool esperanto_asked = start.Direction == kDirectionGermanToEsperanto;
  JudgeAnswer(esperanto_asked ? esperanto : german, answer, start.Direction, start.Level);
  return !InputEnded();
}

}  // namespace

void RunNormalDrill(char direction_key) {
  ReviewNotes.Drill = kNormalDrill;
  RunDrill(direction_key, true, AskOneWord);
}
