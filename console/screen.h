// The console: an 80 x 25 screen of code page 437 cells with a window, a
// cursor, colours, a bell and a key queue.
//
// This is the pure screen model. It knows nothing of terminals: drawing only
// changes TheScreen, and keys come from a key source (FetchKeys) that the
// terminal backend or a test's script provides. The backend shows the model
// on a real terminal each time the program waits for a key.
//
// Coordinates given to and returned by the operations are 1-based and
// relative to the current window; TheScreen itself keeps screen positions.
#ifndef NELVAS_CONSOLE_SCREEN_H_
#define NELVAS_CONSOLE_SCREEN_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kLongestLine = 255;   // the most characters ReadLine returns

// Colours of the text-mode palette used by the program.
constexpr int kBlack = 0;
constexpr int kLightGrey = 7;
constexpr int kBlink = 128;         // added to a text colour

// Keys as ReadKey returns them.
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEscape = 27;
constexpr uint8_t kKeyExtended = 0;  // a key without a character code; its scan code follows

// One character cell: a code page 437 byte and a PC text attribute
// (bits 0-3 text colour, 4-6 background, 7 blink).
struct ScreenCell {
  uint8_t Glyph;    // the code page 437 byte shown
  uint8_t Colour;   // the attribute byte
};

struct Screen {
  ScreenCell Cells[kScreenRows][kScreenColumns];  // [row][column], from 0
  int WindowLeft;     // window edges as 1-based screen columns and rows
  int WindowTop;
  int WindowRight;
  int WindowBottom;
  int CursorX;        // cursor as a 1-based screen column
  int CursorY;        // cursor as a 1-based screen row
  uint8_t Colour;     // attribute of the next cell written
  uint64_t BellsRung; // bells sounded since the console was prepared
  std::deque<uint8_t> Keys;  // keys that have arrived and not yet been read
  bool InputEnded;    // no key will come any more (terminal closed, interrupt)
  bool ReadingLine;   // ReadLine is reading: the cursor stands where the typing goes
};

extern Screen TheScreen;

// Adds the keys that have arrived to TheScreen.Keys (with PushKey). With
// `wait`, blocks until at least one has arrived. Returns false when no key
// will ever come again. The terminal backend presents the screen before it
// blocks.
using KeyFetcher = bool (*)(bool wait);
extern KeyFetcher FetchKeys;

// Shows the screen at once, outside a wait for a key: before a piece of
// work long enough to be seen, such as the count of a large table behind
// the greeting. Does nothing until a terminal is open.
using ScreenPresenter = void (*)();
extern ScreenPresenter PresentScreen;

// Puts the screen in its start state: all blanks in light grey on black, the
// whole screen as window, the cursor top left, no keys, input open.
void PrepareConsole();
void PushKey(uint8_t key);

void SetWindow(int left, int top, int right, int bottom);
void ClearWindow();
void MoveCursor(int column, int row);   // ignored outside the window
int CursorColumn();
int CursorRow();
void SetTextColour(int colour);         // 0..15, plus kBlink
void SetBackgroundColour(int colour);   // 0..7

void WriteChar(uint8_t c);
void WriteText(std::string_view text);
void WriteNumber(long long value, int width);
void EndLine();

// Reads a line with echo: Backspace takes back the last character, Enter
// ends the line and moves to the next one. Other control keys (below 32,
// and 127) and function keys are ignored. Returns what was typed so far when input ends.
std::string ReadLine();
// Reads a whole number: blanks and empty lines before it are skipped, it
// ends at a blank or the end of the line, the rest of the line is
// discarded. Text that is no whole number gives 0; values beyond 64 bits
// are held at the nearest limit.
long long ReadNumber();

// Waits for one key without echo. A function or cursor key gives 0 and its
// scan code with the next call. Gives 0 once input has ended.
uint8_t ReadKey();
void DiscardWaitingKeys();
// True once the key source has said that no key will come any more.
bool InputEnded();

#endif  // NELVAS_CONSOLE_SCREEN_H_
