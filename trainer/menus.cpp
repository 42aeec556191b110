#include "trainer/menus.h"

#include <initializer_list>
#include <string>

#include "drills/drills.h"
#include "maintenance/maintenance.h"
#include "console/screen.h"
#include "trainer/level_statistics.h"
#include "shell/prompts.h"
#include "shell/shell_state.h"
#include "shell/table_replacement.h"
#include "trainer/replacement_notice.h"
#include "trainer/write_warning.h"

namespace {

// Clears the screen and writes the title, an empty row and the statistics,
// so that the entries start on row 15.
void DrawMenuHead(const char* title) {
  ResetScreen();
  WriteText(title);
  EndLine();
  EndLine();
  ShowLevelTable();
}

void WriteLines(std::initializer_list<const char*> lines) {
  for (const char* line : lines) {
    WriteText(line);
    EndLine();
  }
}

// A warning for the next drawing of a menu, which stays on the last row
// until the next menu key; empty when there is none.
std::string menu_notice;

// Names the pending notice, or else a failed write, on the last row,
// discards the keys typed ahead and reads the menu's key. False when input
// has ended and there is no key to act on.
bool ReadMenuKey(uint8_t& key) {
  if (!menu_notice.empty()) {
    ShowWarningRow(menu_notice);
  } else if (!ShowReplacementNotice()) {
    ShowWriteWarning();
  }
  DiscardWaitingKeys();
  key = ReadKey();
  menu_notice.clear();
  return !(key == 0 && InputEnded());
}

// Key 7: a full table takes no pairs, so the menu stays and says so, also
// after the pair that filled it.
void AddWordsUnlessFull() {
  if (!AddingRefused()) AddWords();
  if (AddingRefused()) menu_notice = TableFullWarning();
}

// Asks for the direction and runs `operation` with its letter; nothing runs
// when input ended before a direction was chosen.
void RunWithDirection(void (*operation)(char)) {
  const char direction_key = AskDirection();
  if (InputEnded()) return;
  operation(direction_key);
}

void DrawMainMenu() {
  DrawMenuHead("ESPERANTO-Repetitoro");
  WriteText("0) Pepu    ");
  WriteText(BeepOn ? "jes" : "ne ");
  EndLine();
  WriteLines({"1) Demandu ", "2) Montru  ", "5) Movu", "6) Movu  [^stupo 0->1]", "7) Aldonu", "",
              "8) FINU"});
}

void DrawDrillMenu() {
  DrawMenuHead("Demandu");
  WriteLines({"1) Normala metodo    ", "2) Plurelekta metodo ", "3) Traduku", "", "4) FINU"});
}

}  // namespace

void MainMenu(const std::string& first_notice) {
  BeepOn = 1;
  menu_notice = first_notice;
  // A table whose code page is not known is drilled, but says at once why
  // key 7 takes nothing.
  if (!TakesNewWords(TheTable.WordCodePage)) menu_notice = UnknownCodePageWarning();
  for (;;) {
    // A table replaced under the run is taken before its counts are shown.
    CarryOverReplacedTable();
    DrawMainMenu();
    uint8_t key = 0;
    const bool read = ReadMenuKey(key);
    ForgetReplacement();  // told on the last row until this key
    if (!read) return;
    switch (key) {
      case '0': BeepOn = BeepOn == 0 ? 1 : 0; break;
      case '1': DrillMenu(); break;
      case '2': RunWithDirection(ShowLevel); break;
      case '5': RunWithDirection(MoveLevel); break;
      case '6': RunWithDirection(PromoteNewWords); break;
      case '7': AddWordsUnlessFull(); break;
      case '8': return;
      default: break;  // 3, 4, function keys and the rest only redraw the menu
    }
    if (InputEnded()) return;
  }
}

void DrillMenu() {
  for (;;) {
    // A replaced table is told at the main menu.
    if (CarryOverReplacedTable() || TableWasReplaced()) return;
    DrawDrillMenu();
    uint8_t key = 0;
    if (!ReadMenuKey(key)) return;
    switch (key) {
      case '1': RunWithDirection(RunNormalDrill); break;
      case '2': RunWithDirection(RunChoiceDrill); break;
      case '3': RunWithDirection(LookUpWords); break;
      case '4': return;
      default: break;
    }
    if (TableWasReplaced()) return;
    if (InputEnded()) return;
  }
}
