#include "maintenance/pair_lines.h"

#include <string>

#include "console/screen.h"
#include "pairs/word_pairs.h"
#include "shell/shell_state.h"

void ShowPairLines(int direction) {
  const std::string asked = GetWord(TheTable, AskedWordField(direction));
  const std::string answer = GetWord(TheTable, AnswerWordField(direction));
  SetTextColour(kBlack);
  SetBackgroundColour(kLightGrey);
  WriteText(asked);
  // The line end goes out on black, so the bar stops where the field does.
  SetBackgroundColour(kBlack);
  EndLine();
  SetTextColour(kLightGrey);
  SetBackgroundColour(kBlack);
  WriteText(answer);
  EndLine();
}
