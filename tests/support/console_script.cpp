/*
 * Feeds queued keys to the console through its FetchKeys hook and reads the screen model back as
 * text, glyphs and colours. StartConsoleScript comes first, since it empties the queue and sets
 * the hook; the typing functions then append steps, which the console takes as it asks for keys.
 * The queue and its flags are shared by the whole test program, so one script runs at a time.
 * Callers count rows and columns from 1, TheScreen.Cells from 0.
 */
#include "tests/support/console_script.h"

#include <gtest/gtest.h>

#include <deque>

#include "console/screen.h"
#include "console/terminal_output.h"

namespace {

struct ScriptStep {
  std::string Keys;   // delivered together
  bool TypedAhead;    // arrives without a wait
};

std::deque<ScriptStep> script;
bool end_expected = false;
bool ran_out = false;

// Stops at the first step that needs a wait; keys typed ahead behind that step come only after it
// is delivered.
void DeliverTypedAhead() {
  while (!script.empty() && script.front().TypedAhead) {
    for (char c : script.front().Keys) PushKey(static_cast<uint8_t>(c));
    script.pop_front();
  }
}

bool FetchScriptedKeys(bool wait) {
  DeliverTypedAhead();
  // A waiting step is used up only when the program really waits and no key is at hand. Without a
  // wait the answer is true even when nothing arrived, as false means the end of input.
  if (!wait || !TheScreen.Keys.empty()) return true;
  if (script.empty()) {
    ran_out = true;
    if (!end_expected) ADD_FAILURE() << "the key script ran out; the screen:\n" << ScreenDump();
    return false;
  }
  for (char c : script.front().Keys) PushKey(static_cast<uint8_t>(c));
  script.pop_front();
  return true;
}

}  // namespace

void StartConsoleScript() {
  PrepareConsole();
  script.clear();
  end_expected = false;
  ran_out = false;
  FetchKeys = FetchScriptedKeys;
}

void TypeKeys(std::string_view keys) {
  for (char c : keys) script.push_back({std::string(1, c), false});
}

void TypeFunctionKey(uint8_t scan_code) {
  // The list of characters keeps the leading zero byte, at which a C string would end.
  script.push_back({std::string{'\0', static_cast<char>(scan_code)}, false});
}

void TypeAhead(std::string_view keys) { script.push_back({std::string(keys), true}); }

void ExpectEndOfInput() { end_expected = true; }
bool ScriptRanOut() { return ran_out; }
int KeysLeft() { return static_cast<int>(script.size()); }

std::string ScreenRow(int row) {
  std::string text;
  for (int x = 0; x < kScreenColumns; ++x) text += static_cast<char>(TheScreen.Cells[row - 1][x].Glyph);
  return text;
}

std::string ScreenLine(int row) {
  std::string text = ScreenRow(row);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ScreenDump() {
  std::string dump;
  for (int row = 1; row <= kScreenRows; ++row) {
    char number[8];
    snprintf(number, sizeof number, "%2d|", row);
    dump += number;
    // Glyphs as UTF-8, so that a failure message reads as the screen looks.
    for (char c : ScreenLine(row)) dump += GlyphUtf8(static_cast<uint8_t>(c));
    dump += "\n";
  }
  dump += "cursor at column " + std::to_string(TheScreen.CursorX) + ", row " +
          std::to_string(TheScreen.CursorY) + "\n";
  return dump;
}

uint8_t CellGlyph(int column, int row) { return TheScreen.Cells[row - 1][column - 1].Glyph; }
uint8_t CellColour(int column, int row) { return TheScreen.Cells[row - 1][column - 1].Colour; }

std::string RowColours(int row) {
  std::string letters;
  for (int x = 1; x <= kScreenColumns; ++x) {
    switch (CellColour(x, row)) {
      case 0x07: letters += 'n'; break;
      case 0x70: letters += 'r'; break;
      case 0x87: letters += 'b'; break;
      default: letters += '?';
    }
  }
  return letters;
}

uint64_t BellCount() { return TheScreen.BellsRung; }

bool KeyWaiting() {
  // A source that reports its end is not asked again. The scripted source never does so without a
  // wait, so this can deliver keys typed ahead but cannot run the script out.
  if (TheScreen.Keys.empty() && !TheScreen.InputEnded && !FetchKeys(false)) TheScreen.InputEnded = true;
  return !TheScreen.Keys.empty();
}
