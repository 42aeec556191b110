// Terminal output: the difference between the shown cells and the model,
// as escape sequences and UTF-8 glyphs.
#include "console/terminal_output.h"

#include <array>

#include "text/code_page_437.h"

namespace {

constexpr uint8_t kNormalAttribute = 0x07;  // light grey on black
// Bells rung between two waits are sounded at most this often, so that a
// loop that rings cannot flood a slow link; a few bells in a row sound as
// one anyway.
constexpr uint64_t kMostBellsPerUpdate = 3;
// PC colour order (black, blue, green, cyan, red, magenta, brown, light
// grey) against the ANSI order (black, red, green, yellow, blue, magenta,
// cyan, white): blue and red, cyan and brown trade places.
constexpr int kAnsiOfPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct GlyphBytes {
  char Bytes[4];  // the UTF-8 of the glyph
  int Length;     // bytes used
};

std::array<GlyphBytes, 256> BuildGlyphTable() {
  std::array<GlyphBytes, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    std::string utf8;
    AppendUtf8(utf8, kCp437Glyphs[byte]);
    table[byte].Length = static_cast<int>(utf8.size());
    utf8.copy(table[byte].Bytes, utf8.size());
  }
  return table;
}

void AppendNumber(int number, std::string& out) { out += std::to_string(number); }

void AppendParameter(std::string& out, bool& first, int number) {
  if (!first) out += ';';
  first = false;
  AppendNumber(number, out);
}

bool SameCell(const ScreenCell& a, const ScreenCell& b) {
  return a.Glyph == b.Glyph && a.Colour == b.Colour;
}

std::string CursorPositionSequence(int x, int y) {
  std::string out = "\x1b[";
  if (y != 1 || x != 1) AppendNumber(y, out);
  if (x != 1) {
    out += ';';
    AppendNumber(x, out);
  }
  return out + 'H';
}

// A relative move of `count` cells in the direction of `final` (C right,
// D left, B down).
std::string RelativeMoveSequence(int count, char final) {
  std::string out = "\x1b[";
  if (count != 1) AppendNumber(count, out);
  return out + final;
}

void KeepShorter(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

// Clears the terminal in normal colours, which the shown cells then hold.
void AppendAttributeChange(const ShownScreen& shown, uint8_t to, std::string& out) {
  if (shown.Style.ReverseVideoForColour) {
    AppendReverseVideoChange(shown.Attribute, to, out);
  } else {
    AppendColourChange(shown.Attribute, to, out);
  }
}

void ClearTerminal(ShownScreen& shown, std::string& out) {
  if (shown.Attribute != kNormalAttribute) AppendAttributeChange(shown, kNormalAttribute, out);
  out += "\x1b[H\x1b[2J";
  for (auto& row : shown.Cells) {
    for (auto& cell : row) cell = {' ', kNormalAttribute};
  }
  shown.Attribute = kNormalAttribute;
  shown.CursorX = 1;
  shown.CursorY = 1;
  shown.Known = true;
}

// Reaches cell (x, y) of the current row by drawing the unchanged cells
// between when that is shorter than a cursor move.
bool FillGapTo(ShownScreen& shown, int x, int y, std::string& out) {
  if (shown.CursorY != y || shown.CursorX < 1 || shown.CursorX >= x) return false;
  const size_t move_length = RelativeMoveSequence(x - shown.CursorX, 'C').size();
  size_t gap_length = 0;
  for (int gx = shown.CursorX; gx < x; ++gx) {
    const ScreenCell& cell = shown.Cells[y - 1][gx - 1];
    if (cell.Colour != shown.Attribute) return false;
    gap_length += GlyphUtf8(cell.Glyph).size();
    if (gap_length >= move_length) return false;
  }
  for (int gx = shown.CursorX; gx < x; ++gx) out += GlyphUtf8(shown.Cells[y - 1][gx - 1].Glyph);
  shown.CursorX = x;
  return true;
}

void DrawCell(ShownScreen& shown, const ScreenCell& cell, int x, int y, std::string& out) {
  if (!FillGapTo(shown, x, y, out)) AppendCursorMove(shown, x, y, out);
  if (cell.Colour != shown.Attribute) {
    AppendAttributeChange(shown, cell.Colour, out);
    shown.Attribute = cell.Colour;
  }
  out += GlyphUtf8(cell.Glyph);
  shown.Cells[y - 1][x - 1] = cell;
  // At the last column terminals differ: the cursor stays, wraps or passes.
  shown.CursorX = x < kScreenColumns ? x + 1 : 0;
}

// Where the terminal's cursor goes: the model's cursor, or with
// CursorFollowsMark the first marked cell while a key is awaited.
void CursorPlace(const ShownScreen& shown, const Screen& model, int& x, int& y) {
  x = model.CursorX;
  y = model.CursorY;
  if (!shown.Style.CursorFollowsMark || model.ReadingLine) return;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!IsMarkedCell(model.Cells[row - 1][column - 1])) continue;
      x = column;
      y = row;
      return;
    }
  }
}

void AppendBells(ShownScreen& shown, const Screen& model, std::string& out) {
  if (model.BellsRung < shown.BellsRung) shown.BellsRung = model.BellsRung;  // console prepared anew
  const uint64_t rung = model.BellsRung - shown.BellsRung;
  for (uint64_t i = 0; i < rung && i < kMostBellsPerUpdate; ++i) out += '\a';
  shown.BellsRung = model.BellsRung;
}

}  // namespace

std::string_view GlyphUtf8(uint8_t byte) {
  static const std::array<GlyphBytes, 256> table = BuildGlyphTable();
  return {table[byte].Bytes, static_cast<size_t>(table[byte].Length)};
}

void ForgetShownScreen(ShownScreen& shown) {
  shown.Known = false;
  shown.CursorX = 0;
  shown.CursorY = 0;
  shown.Attribute = -1;
}

void AppendColourChange(int from, uint8_t to, std::string& out) {
  const int text = to & 0x0F;
  const int background = (to >> 4) & 0x07;
  const bool blink = (to & 0x80) != 0;
  const bool known = from >= 0;
  const bool was_blinking = known && (from & 0x80) != 0;
  bool first = true;
  out += "\x1b[";
  if (!known) AppendParameter(out, first, 0);
  if (was_blinking && !blink) AppendParameter(out, first, 25);
  if (blink && !was_blinking) AppendParameter(out, first, 5);
  if (!known || (from & 0x0F) != text) {
    const int base = text >= 8 ? 90 : 30;
    AppendParameter(out, first, base + kAnsiOfPcColour[text & 0x07]);
  }
  if (!known || ((from >> 4) & 0x07) != background) {
    AppendParameter(out, first, 40 + kAnsiOfPcColour[background]);
  }
  out += 'm';
}

void AppendReverseVideoChange(int from, uint8_t to, std::string& out) {
  const bool marked = IsMarkedCell({' ', to}), blink = (to & 0x80) != 0;
  const bool known = from >= 0;
  const bool was_marked = known && IsMarkedCell({' ', static_cast<uint8_t>(from)});
  const bool was_blinking = known && (from & 0x80) != 0;
  if (known && marked == was_marked && blink == was_blinking) return;
  bool first = true;
  out += "\x1b[";
  if (!known) AppendParameter(out, first, 0);
  if (known && was_marked && !marked) AppendParameter(out, first, 27);
  if (marked && !was_marked) AppendParameter(out, first, 7);
  if (known && was_blinking && !blink) AppendParameter(out, first, 25);
  if (blink && !was_blinking) AppendParameter(out, first, 5);
  out += 'm';
}

void AppendCursorMove(ShownScreen& shown, int x, int y, std::string& out) {
  const int cx = shown.CursorX;
  const int cy = shown.CursorY;
  if (cx == x && cy == y) return;
  std::string best = CursorPositionSequence(x, y);
  if (cx > 0 && cy == y) {
    if (x == 1) KeepShorter(best, "\r");
    KeepShorter(best, x > cx ? RelativeMoveSequence(x - cx, 'C') : RelativeMoveSequence(cx - x, 'D'));
  } else if (cy > 0 && y > cy) {
    // Line feed goes straight down (the backend turns off output
    // processing); rows above the bottom never scroll.
    if (x == 1 && y == cy + 1) KeepShorter(best, "\r\n");
    if (cx == x) KeepShorter(best, y == cy + 1 ? std::string("\n") : RelativeMoveSequence(y - cy, 'B'));
  }
  out += best;
  shown.CursorX = x;
  shown.CursorY = y;
}

void AppendScreenUpdate(ShownScreen& shown, const Screen& model, std::string& out) {
  if (!shown.Known) ClearTerminal(shown, out);
  for (int y = 1; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      const ScreenCell& cell = model.Cells[y - 1][x - 1];
      if (!SameCell(shown.Cells[y - 1][x - 1], cell)) DrawCell(shown, cell, x, y, out);
    }
  }
  AppendBells(shown, model, out);
  int x = 0, y = 0;
  CursorPlace(shown, model, x, y);
  AppendCursorMove(shown, x, y, out);
}
