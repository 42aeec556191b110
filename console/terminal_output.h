// Terminal output: the bytes that bring a terminal from what it shows to
// what the screen model holds.
//
// Only cells that changed are sent; the cursor is moved the short way and
// colours are switched only where the attribute changes, so that redrawing
// a menu in which one count changed costs a few dozen bytes over a slow
// link. Each code page 437 byte is drawn as the UTF-8 of its glyph (the
// control range included), so no byte of a word ever reaches the terminal
// as a control character. Pure: the backend writes what this builds.
#ifndef NELVAS_CONSOLE_TERMINAL_OUTPUT_H_
#define NELVAS_CONSOLE_TERMINAL_OUTPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"

// How the output draws the model, chosen once for a run. Both false: the
// colours as the model holds them and the cursor where the model has it.
struct OutputStyle {
  // NO_COLOR (no-color.org): no colour is sent; every cell is drawn in the
  // terminal's own colours, and reverse video marks the cells that a
  // colour marked (a light background), so that nothing is told by colour
  // alone. Blinking stays.
  bool ReverseVideoForColour = false;
  // nelvas --cursor-follows: while the screen waits for a key (not while it
  // reads a line), the terminal's cursor stands on the first marked cell,
  // the item the screen marks (the asked word of a listing, the right
  // answer, a warning), for screen readers and braille displays that
  // follow the cursor; on a screen without one it stays where it is.
  bool CursorFollowsMark = false;
};

// Whether a cell is marked by its colour: a background other than black.
inline bool IsMarkedCell(const ScreenCell& cell) { return (cell.Colour & 0x70) != 0; }

// What the terminal shows, as far as the output knows it.
struct ShownScreen {
  ScreenCell Cells[kScreenRows][kScreenColumns];  // cells as last sent, [row][column]
  bool Known;          // false at the start and after a resize: clear and draw all
  int CursorX;         // the terminal's cursor, 1-based; 0 when not known
  int CursorY;
  int Attribute;       // PC attribute of the colours in force; -1 when not known
  uint64_t BellsRung;  // bells of the model already sounded
  OutputStyle Style;   // how the model is drawn; ForgetShownScreen keeps it
};

// The next update clears the terminal and draws every cell. Bells already
// sounded stay sounded.
void ForgetShownScreen(ShownScreen& shown);

// Appends to `out` the bytes that show `model` (cells, then bells, then the
// cursor at the model's cursor) and records them in `shown`. Appends
// nothing when the terminal already shows the model.
void AppendScreenUpdate(ShownScreen& shown, const Screen& model, std::string& out);

// The UTF-8 bytes of the glyph of a code page 437 byte.
std::string_view GlyphUtf8(uint8_t byte);

// Appends the SGR sequence that switches the terminal's colours from
// attribute `from` (-1: unknown) to `to`.
void AppendColourChange(int from, uint8_t to, std::string& out);
// The same without colours (OutputStyle::ReverseVideoForColour): the
// terminal's default colours, reverse video for a marked attribute, and
// blinking as the attribute has it.
void AppendReverseVideoChange(int from, uint8_t to, std::string& out);

// Appends the shortest sequence that moves the cursor to (x, y), 1-based,
// from the place in `shown`, and records the move.
void AppendCursorMove(ShownScreen& shown, int x, int y, std::string& out);

#endif  // NELVAS_CONSOLE_TERMINAL_OUTPUT_H_
