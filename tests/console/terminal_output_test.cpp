// Terminal output: the glyph table, colours, cursor moves, and updates that
// bring a terminal to the model's screen with few bytes.
#include "console/terminal_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/console_script.h"
#include "text/code_page_437.h"

namespace {

using namespace std::string_literals;

// Samples the places where a plain table lookup goes wrong: bytes 7, 10, 13 and 27 would be acted
// on by a terminal if sent raw, byte 0 shows as a space, and byte 255 is the no-break space
// U+00A0.
TEST(TerminalOutputTest, GlyphsAreTheCodePageCharacters) {
  const struct {
    uint8_t Byte;
    const char* Utf8;
  } cases[] = {
      {163, "ú"}, {225, "ß"}, {132, "ä"}, {129, "ü"}, {27, "←"}, {7, "•"},  {13, "♪"},
      {10, "◙"},  {0, " "},   {127, "⌂"}, {255, "\u00A0"},  {'A', "A"}, {176, "░"}, {219, "█"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Byte));
    EXPECT_EQ(GlyphUtf8(c.Byte), c.Utf8);
  }
}

TEST(TerminalOutputTest, NoGlyphIsAControlCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    // The decoded length must equal the glyph's whole size, so one cell sends exactly one
    // character and the cursor count stays right. A control character would be obeyed instead of
    // drawn; U+00A0 for byte 255 is the first code point past the refused range 0x80 to 0x9F.
    const std::string_view glyph = GlyphUtf8(static_cast<uint8_t>(byte));
    const Utf8Char decoded = DecodeUtf8(glyph);
    EXPECT_EQ(decoded.Length, static_cast<int>(glyph.size()));
    const char32_t cp = decoded.CodePoint;
    EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << "U+" << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(TerminalOutputTest, TypedGlyphsMapBackToTheirBytes) {
  // Starts at 1 because byte 0 is drawn as the same space as byte 32, and a typed space can map
  // back to just one of them. The other glyphs must therefore differ from each other.
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(UnicodeToCp437(kCp437Glyphs[byte]), byte);
  }
}

TEST(TerminalOutputTest, ColourChangesUseTheAnsiOrder) {
  const struct {
    // An int, so that -1 can stand for colours not known; that case must begin with a reset (0)
    // and name both colours. From a known attribute just the parts that differ are sent.
    int From;
    // An attribute byte: text colour in the low four bits, background in the next three, blinking
    // in the top bit. 0x70 to 0x8F changes all three parts, hence 5, 97 and 40. Colour 1 is blue
    // here but 4 in ANSI, so 0x01 gives 34.
    uint8_t To;
    const char* Sequence;
  } cases[] = {
      {-1, 0x07, "\x1b[0;37;40m"},  {-1, 0x87, "\x1b[0;5;37;40m"}, {0x07, 0x70, "\x1b[30;47m"},
      {0x07, 0x87, "\x1b[5m"},      {0x87, 0x07, "\x1b[25m"},      {0x07, 0x01, "\x1b[34m"},
      {0x07, 0x04, "\x1b[31m"},     {0x07, 0x03, "\x1b[36m"},      {0x07, 0x06, "\x1b[33m"},
      {0x07, 0x09, "\x1b[94m"},     {0x07, 0x0C, "\x1b[91m"},      {0x07, 0x0F, "\x1b[97m"},
      {0x07, 0x17, "\x1b[44m"},     {0x07, 0x47, "\x1b[41m"},      {0x70, 0x8F, "\x1b[5;97;40m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.From) + " to " + std::to_string(c.To));
    std::string out;
    AppendColourChange(c.From, c.To, out);
    EXPECT_EQ(out, c.Sequence);
  }
}

// A carriage return needs no known column, so 0,3 to 1,4 still gets by with CR LF, while 0,3 to
// 40,3 needs the full address. A bare LF is expected to go down and keep the column, as in 9,3 to
// 9,4.
TEST(TerminalOutputTest, CursorMovesTakeTheShortWay) {
  const struct {
    int FromX, FromY;  // 0: not known
    int ToX, ToY;
    const char* Sequence;
  } cases[] = {
      {0, 0, 10, 5, "\x1b[5;10H"}, {0, 0, 1, 1, "\x1b[H"},   {0, 0, 1, 7, "\x1b[7H"},
      {4, 3, 4, 3, ""},            {4, 3, 7, 3, "\x1b[3C"},  {4, 3, 5, 3, "\x1b[C"},
      {9, 3, 1, 3, "\r"},          {9, 3, 6, 3, "\x1b[3D"},  {9, 3, 1, 4, "\r\n"},
      {9, 3, 9, 4, "\n"},          {9, 3, 9, 6, "\x1b[3B"},  {9, 3, 2, 2, "\x1b[2;2H"},
      {0, 3, 1, 4, "\r\n"},        {0, 3, 40, 3, "\x1b[3;40H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.FromX) + "," + std::to_string(c.FromY) + " to " +
                 std::to_string(c.ToX) + "," + std::to_string(c.ToY));
    ShownScreen shown{};
    shown.CursorX = c.FromX;
    shown.CursorY = c.FromY;
    std::string out;
    AppendCursorMove(shown, c.ToX, c.ToY, out);
    EXPECT_EQ(out, c.Sequence);
    // The move must also record where it went, because the next move is measured from that
    // position.
    EXPECT_EQ(shown.CursorX, c.ToX);
    EXPECT_EQ(shown.CursorY, c.ToY);
  }
}

// A terminal just capable enough to replay what the output sends: cursor
// positioning, relative moves, CR, LF, clearing, SGR and UTF-8 glyphs.
struct ReplayTerminal {
  // These start as empty strings, which match no glyph, so a cell that was neither cleared nor
  // drawn is noticed as a difference.
  std::string Cells[kScreenRows][kScreenColumns];  // the UTF-8 of each glyph shown
  std::string Sgr[kScreenRows][kScreenColumns];    // the SGR in force when drawn
  std::string CurrentSgr;                          // all SGR parameters since the clear
  int X = 1, Y = 1;
  int Bells = 0;
};

void ReplayCsi(ReplayTerminal& t, const std::string& parameters, char final) {
  // A missing count means 1, so "\x1b[C" moves one column.
  const int n = parameters.empty() ? 1 : std::atoi(parameters.c_str());
  switch (final) {
    case 'H': {
      const size_t semicolon = parameters.find(';');
      // atoi stops at the semicolon: "5;10" gives row 5 here and column 10 below. With no
      // semicolon, as in "7", the column is 1.
      t.Y = parameters.empty() ? 1 : std::atoi(parameters.c_str());
      t.X = semicolon == std::string::npos ? 1 : std::atoi(parameters.c_str() + semicolon + 1);
      break;
    }
    case 'C': t.X += n; break;
    case 'D': t.X -= n; break;
    case 'B': t.Y += n; break;
    case 'J':
      for (auto& row : t.Cells) for (auto& cell : row) cell = " ";
      // Cleared cells take the colours in force at that moment, so an update has to set its
      // colours before it clears.
      for (auto& row : t.Sgr) for (auto& cell : row) cell = t.CurrentSgr;
      break;
    // The closing semicolon ends every parameter, which ReplayedAttribute relies on when it splits
    // the string: "0;37;40" is kept as "0;37;40;".
    case 'm': t.CurrentSgr += parameters + ";"; break;
    default: ADD_FAILURE() << "unexpected sequence final " << final;
  }
}

// The assertions here return from this function alone; the calling test goes on with whatever was
// replayed so far.
void Replay(ReplayTerminal& t, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '\x1b') {
      ASSERT_EQ(bytes[i + 1], '[');
      size_t end = i + 2;
      while (bytes[end] >= 0x30 && bytes[end] <= 0x3F) ++end;
      // For "\x1b[5;10H" end stops on the H at i + 6, so the four characters "5;10" are passed on
      // and reading resumes at i + 7.
      ReplayCsi(t, std::string(bytes.substr(i + 2, end - i - 2)), bytes[end]);
      i = end + 1;
    } else if (c == '\r' || c == '\n' || c == '\a') {
      // CR changes the column alone and LF the row alone; an output that counted on LF to return
      // to column 1 would end in the wrong place.
      if (c == '\r') t.X = 1;
      if (c == '\n') ++t.Y;
      if (c == '\a') ++t.Bells;
      ++i;
    } else {
      const Utf8Char glyph = DecodeUtf8(bytes.substr(i));
      ASSERT_TRUE(t.X >= 1 && t.X <= kScreenColumns && t.Y >= 1 && t.Y <= kScreenRows)
          << "drawing outside the screen at " << t.X << "," << t.Y;
      t.Cells[t.Y - 1][t.X - 1] = std::string(bytes.substr(i, glyph.Length));
      t.Sgr[t.Y - 1][t.X - 1] = t.CurrentSgr;
      // The column stays at 80 after a glyph there and nothing wraps, so the output has to send a
      // move before it draws on the next row.
      if (t.X < kScreenColumns) ++t.X;
      i += glyph.Length;
    }
  }
}

// The colours a replayed cell shows: the last value of each SGR group.
uint8_t ReplayedAttribute(const std::string& sgr) {
  // ANSI and PC colours have red and blue swapped: parameter 34 looks up index 4 and gives PC
  // colour 1, and 31 gives 4.
  static constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int text = 7, background = 0, blink = 0;
  size_t start = 0;
  while (start < sgr.size()) {
    const size_t end = sgr.find(';', start);
    const int p = std::atoi(sgr.substr(start, end - start).c_str());
    // The commas join the three assignments into one statement, so all of them depend on the
    // reset.
    if (p == 0) text = 7, background = 0, blink = 0;
    if (p >= 30 && p <= 37) text = kPcOfAnsi[p - 30];
    if (p >= 90 && p <= 97) text = kPcOfAnsi[p - 90] + 8;
    if (p >= 40 && p <= 47) background = kPcOfAnsi[p - 40];
    if (p == 5) blink = 0x80;
    if (p == 25) blink = 0;
    start = end + 1;
  }
  // The shift binds tighter than the bars. "0;5;97;40;" gives text 15, background 0 and blink
  // 0x80, which is 0x8F.
  return static_cast<uint8_t>(text | background << 4 | blink);
}

void ExpectReplayShowsModel(const ReplayTerminal& t) {
  for (int y = 1; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      const ScreenCell& cell = TheScreen.Cells[y - 1][x - 1];
      // An assertion rather than an expectation, so the first differing cell ends the comparison
      // instead of one fault being reported for up to 2000 cells.
      ASSERT_EQ(t.Cells[y - 1][x - 1], GlyphUtf8(cell.Glyph)) << "cell " << x << "," << y;
      ASSERT_EQ(ReplayedAttribute(t.Sgr[y - 1][x - 1]), cell.Colour) << "colour of " << x << "," << y;
    }
  }
  EXPECT_EQ(t.X, TheScreen.CursorX);
  EXPECT_EQ(t.Y, TheScreen.CursorY);
}

// Draws the kind of screen the menus show: a title, a table and entries.
void DrawMenu(int count) {
  // Earlier steps may leave a smaller window, so the whole screen is set before clearing;
  // otherwise the menu would be drawn inside that window.
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  ClearWindow();
  WriteText("  E S P E R A N T O - Repetitoro");
  EndLine();
  EndLine();
  for (int level = 0; level < 12; ++level) {
    WriteText("  ^Stupo ");
    WriteNumber(level, 1);
    WriteText(" \xB3");
    // Level 3 is the one row that depends on count, so DrawMenu(7) followed by DrawMenu(8) changes
    // a single digit although everything is written again.
    WriteNumber(level == 3 ? count : 100 * level, 6);
    WriteText(" \xB3");
    WriteNumber(50 * level, 6);
    EndLine();
  }
  WriteText("0) Pepu    jes");
  EndLine();
  WriteText("8) FINU");
  EndLine();
}

struct UpdateStep {
  const char* Name;
  void (*Change)();
};

TEST(TerminalOutputTest, UpdatesBringTheTerminalToTheModel) {
  // The order matters: each step draws on the screen, and from the cursor, that the step before
  // left. The blinking prompt, for one, has no move of its own and follows the y.
  const UpdateStep steps[] = {
      {"first paint of a menu", [] { DrawMenu(7); }},
      {"one count changes", [] { DrawMenu(8); }},
      {"nothing changes", [] { DrawMenu(8); }},
      {"a word set apart", [] {
         MoveCursor(3, 20);
         SetTextColour(kBlack);
         SetBackgroundColour(kLightGrey);
         WriteText("domo");
         MoveCursor(30, 20);
         WriteChar('a');
         SetTextColour(kLightGrey);
         SetBackgroundColour(kBlack);
       }},
      {"cells beside a cell set apart", [] {
         MoveCursor(29, 20);
         WriteChar('x');
         MoveCursor(31, 20);
         WriteChar('y');
       }},
      {"the blinking prompt", [] {
         SetTextColour(kLightGrey + kBlink);
         WriteText("Presu ian klavon !!!");
         SetTextColour(kLightGrey);
       }},
      {"cells two apart on one row", [] {
         MoveCursor(10, 22);
         WriteText("a b c\xA3");
       }},
      {"the last column and the bottom right", [] {
         // Byte 0x1B has to arrive as its arrow glyph; sent raw it would start an escape sequence.
         MoveCursor(80, 24);
         WriteText("\x01\x1b");
         MoveCursor(79, 25);
         WriteChar('z');
       }},
      {"the cursor back on the row of a last-column cell", [] {
         // Drawing in column 80 does not put the cursor in column 81, so the way back to column 70
         // cannot be worked out as if it did.
         MoveCursor(80, 22);
         WriteChar('q');
         MoveCursor(70, 22);
       }},
      {"a scroll in the direction window", [] {
         SetWindow(50, 10, 80, 20);
         // Rows 10 to 20 are eleven rows, so twelve line ends are sure to scroll the window, while
         // the cells outside it must stay.
         for (int i = 0; i < 12; ++i) {
           WriteText("Direkto (D)-E a\xA3 (E)-D   :D");
           EndLine();
         }
       }},
      {"the screen cleared", [] {
         SetWindow(1, 1, 80, 25);
         ClearWindow();
       }},
  };
  StartConsoleScript();
  ShownScreen shown{};
  ForgetShownScreen(shown);
  // The terminal and the shown state live through all steps, so an update that records something
  // it did not send is caught by a later step at the latest.
  ReplayTerminal terminal;
  for (const UpdateStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change();
    std::string out;
    AppendScreenUpdate(shown, TheScreen, out);
    Replay(terminal, out);
    ExpectReplayShowsModel(terminal);
  }
}

TEST(TerminalOutputTest, OneChangedCountCostsFewBytes) {
  StartConsoleScript();
  ShownScreen shown{};
  ForgetShownScreen(shown);
  DrawMenu(7);
  std::string first;
  AppendScreenUpdate(shown, TheScreen, first);
  DrawMenu(8);
  std::string redraw;
  AppendScreenUpdate(shown, TheScreen, redraw);
  EXPECT_LT(first.size(), 4096u);
  // Two full cursor addresses of at most 8 bytes, to the digit and back, and the digit itself make
  // 17 bytes; a redrawn row would not fit.
  EXPECT_LT(redraw.size(), 24u) << redraw;
  EXPECT_NE(redraw.find('8'), std::string::npos);
  std::string unchanged;
  // The menu is cleared and written anew but ends with the same cells, so an update must compare
  // contents and not count writes.
  DrawMenu(8);
  AppendScreenUpdate(shown, TheScreen, unchanged);
  EXPECT_EQ(unchanged, "");
}

TEST(TerminalOutputTest, BellsAreSoundedOnceEachUpToThree) {
  const struct {
    int Rung;
    size_t Sent;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {10, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rung);
    StartConsoleScript();
    ShownScreen shown{};
    ForgetShownScreen(shown);
    std::string first;
    // This update takes the clearing and first paint, leaving nothing but bells for the next one.
    AppendScreenUpdate(shown, TheScreen, first);
    for (int i = 0; i < c.Rung; ++i) WriteChar(7);
    std::string out;
    AppendScreenUpdate(shown, TheScreen, out);
    // The exact comparison also shows that a bell draws nothing and moves no cursor. Ten rings
    // send three bells and the other seven are dropped.
    EXPECT_EQ(out, std::string(c.Sent, '\a'));
  }
}

TEST(TerminalOutputTest, ForgottenScreenIsClearedAndDrawnAgain) {
  StartConsoleScript();
  ShownScreen shown{};
  ForgetShownScreen(shown);
  WriteText("Saluton");
  std::string first;
  AppendScreenUpdate(shown, TheScreen, first);
  ForgetShownScreen(shown);
  std::string again;
  AppendScreenUpdate(shown, TheScreen, again);
  EXPECT_EQ(again, first);
  // Searching backwards from position 0 can match at the start alone, so this tests the prefix:
  // colours first, then home, then the clearing.
  EXPECT_EQ(again.rfind("\x1b[0;37;40m\x1b[H\x1b[2J", 0), 0u) << again;
}

// Without colours (NO_COLOR): the default colours, reverse video where a
// light background marked the cell, blinking as the attribute has it; no
// colour number is ever sent.
TEST(TerminalOutputTest, ReverseVideoStandsForColour) {
  // Background 1 brings reverse video just as 7 does, so 0x70 to 0x1F sends nothing. Text colour
  // has no effect: 0x07 to 0x0F is empty too.
  const struct {
    int From;
    uint8_t To;
    const char* Sent;
  } cases[] = {
      {-1, 0x07, "\x1b[0m"},    {-1, 0x70, "\x1b[0;7m"},  {-1, 0x87, "\x1b[0;5m"},
      {0x07, 0x70, "\x1b[7m"},  {0x70, 0x07, "\x1b[27m"}, {0x07, 0x87, "\x1b[5m"},
      {0x87, 0x07, "\x1b[25m"}, {0x87, 0x70, "\x1b[7;25m"}, {0x07, 0x0F, ""},
      {0x70, 0x1F, ""},         {0x07, 0x17, "\x1b[7m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.From) + " to " + std::to_string(c.To));
    std::string out;
    AppendReverseVideoChange(c.From, c.To, out);
    EXPECT_EQ(out, c.Sent);
  }
}

// A screen with a light bar drawn in each style: the same cells and the
// same cursor, and without colours no colour number at all.
TEST(TerminalOutputTest, StylesDrawTheSameCellsAndOnlyTheChosenOneMoves) {
  const struct {
    const char* Name;
    OutputStyle Style;
    int CursorX, CursorY;  // where the terminal's cursor ends
  } cases[] = {
      {"as the model has it", {false, false}, 1, 23},
      {"without colours", {true, false}, 1, 23},
      {"the cursor on the mark", {false, true}, 5, 3},
      {"both", {true, true}, 5, 3},
  };
  std::string plain_cells;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    StartConsoleScript();
    MoveCursor(5, 3);
    SetTextColour(kBlack);
    SetBackgroundColour(kLightGrey);
    WriteText("hundo");
    SetTextColour(kLightGrey);
    SetBackgroundColour(kBlack);
    MoveCursor(1, 23);
    ShownScreen shown{};
    ForgetShownScreen(shown);
    shown.Style = c.Style;
    std::string out;
    AppendScreenUpdate(shown, TheScreen, out);
    EXPECT_EQ(shown.CursorX, c.CursorX);
    EXPECT_EQ(shown.CursorY, c.CursorY);
    const bool colours = !c.Style.ReverseVideoForColour;
    EXPECT_EQ(out.find("\x1b[30;47m") != std::string::npos, colours) << out;
    EXPECT_EQ(out.find("\x1b[7m") != std::string::npos, !colours) << out;
    EXPECT_EQ(out.find("hundo") != std::string::npos, true) << out;
    // The semicolon finds a number inside a colour sequence such as "\x1b[0;37;40m". It would also
    // match a cursor address with such a column, so the bar should not be moved to column 30, 37,
    // 40 or 47.
    for (const char* colour : {"30", "37", "40", "47"}) {
      if (!colours) EXPECT_EQ(out.find(std::string(";") + colour), std::string::npos) << out;
    }
  }
}

// While a line is read the cursor stays where the typing goes, mark or not.
TEST(TerminalOutputTest, TheCursorStaysAtTheTypingWhileALineIsRead) {
  StartConsoleScript();
  SetTextColour(kBlack);
  SetBackgroundColour(kLightGrey);
  WriteText("hundo");
  SetTextColour(kLightGrey);
  SetBackgroundColour(kBlack);
  MoveCursor(7, 10);
  // Set by hand in place of a real line read; with it the cursor stays at 7,10 although the style
  // asks for the mark at 1,1.
  TheScreen.ReadingLine = true;
  ShownScreen shown{};
  ForgetShownScreen(shown);
  shown.Style.CursorFollowsMark = true;
  std::string out;
  AppendScreenUpdate(shown, TheScreen, out);
  EXPECT_EQ(shown.CursorX, 7);
  EXPECT_EQ(shown.CursorY, 10);
  TheScreen.ReadingLine = false;
  std::string waiting;
  AppendScreenUpdate(shown, TheScreen, waiting);
  // Once the reading is over the cursor goes to the mark's first cell, and since no cell changed
  // that move is the whole update.
  EXPECT_EQ(waiting, "\x1b[H");
}

}  // namespace
