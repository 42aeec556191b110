#include "maintenance/pair_lines.h"

#include <string>

#include "console/screen.h"
#include "shell/shell_state.h"

const char* FirstWordField(int direction) { return direction == kDirectionGermanToEsperanto ? "F2" : "F1"; }

const char* SecondWordField(int direction) { return direction == kDirectionGermanToEsperanto ? "F1" : "F2"; }

void ShowPairLines(int direction) {
  const std::string asked = GetText(TheTable, FirstWordField(direction));
  const std::string answer = GetText(TheTable, SecondWordField(direction));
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
