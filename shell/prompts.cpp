#include "shell/prompts.h"

#include "console/screen.h"

void ResetScreen() {
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  ClearWindow();
}

uint8_t WaitForKey() {
  const int x = CursorColumn();
  const int y = CursorRow();
  const int window_height = TheScreen.WindowBottom - TheScreen.WindowTop + 1;
  const int prompt_row = x == 1 ? y : y + 1;
  // On the window's last row the prompt starts where the cursor stands.
  if (prompt_row <= window_height) MoveCursor(1, prompt_row);
  SetTextColour(kLightGrey + kBlink);
  SetBackgroundColour(kBlack);
  WriteText("Presu ian klavon !!!");
  SetTextColour(kLightGrey);
  SetBackgroundColour(kBlack);
  DiscardWaitingKeys();
  const uint8_t key = ReadKey();
  DiscardWaitingKeys();  // the scan code of a function key goes with it
  MoveCursor(x, y);
  return key;
}

uint8_t ReadPlainKey() {
  for (;;) {
    const uint8_t key = ReadKey();
    if (key != kKeyExtended || InputEnded()) return key;
    ReadKey();
  }
}

uint8_t UpperCaseKey(uint8_t key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

char AskDirection() {
  SetWindow(50, 10, 80, 20);
  WriteText("Direkto (D)-E a\xA3 (E)-D   :");
  DiscardWaitingKeys();
  for (;;) {
    const uint8_t key = UpperCaseKey(ReadPlainKey());
    if (key == 0) return 'D';  // input has ended
    if (key == 'D' || key == 'E') {
      WriteChar(key);
      EndLine();
      return static_cast<char>(key);
    }
  }
}

void ShowWarningRow(const std::string& text) {
  const int x = CursorColumn();
  const int y = CursorRow();
  MoveCursor(1, kScreenRows);
  SetTextColour(kBlack);
  SetBackgroundColour(kLightGrey);
  // The 80th cell of the last row would scroll the screen: 79 at most.
  WriteText(text.substr(0, kScreenColumns - 1));
  SetTextColour(kLightGrey);
  SetBackgroundColour(kBlack);
  MoveCursor(x, y);
}
