#include "trainer/write_warning.h"

#include "console/screen.h"
#include "table/word_table.h"

std::string WriteWarningText() {
  return "ATENTU: skribo al la datenaro malsukcesis: " + DescribeTableStatus(WriteFailure);
}

void ShowWriteWarning() {
  if (WriteFailure == 0) return;
  const int x = CursorColumn();
  const int y = CursorRow();
  MoveCursor(1, kScreenRows);
  SetTextColour(kBlack);
  SetBackgroundColour(kLightGrey);
  // The 80th cell of the last row would scroll the screen: 79 at most.
  WriteText(WriteWarningText().substr(0, kScreenColumns - 1));
  SetTextColour(kLightGrey);
  SetBackgroundColour(kBlack);
  MoveCursor(x, y);
}
