// The screen model's rules: writing, wrapping and scrolling inside the
// window, the control characters, numbers, colours, line and number input
// and the key queue.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "tests/support/console_script.h"
#include "text/text_conversion.h"

namespace {

using namespace std::string_literals;

// All four edges belong to the window, so its width is Right - Left + 1 and its height Bottom -
// Top + 1.
struct Window {
  int Left, Top, Right, Bottom;  // 1-based screen cells
};

constexpr Window kFullScreen{1, 1, 80, 25};
// 31 columns by 11 rows, away from the screen's left and top edges, so that window-relative and
// screen positions differ. The lengths and cursor positions in the cases below are worked out from
// this size.
constexpr Window kDirectionWindow{50, 10, 80, 20};

// Fills the screen with dots, then sets and clears `window`, so that any
// cell written outside the window shows.
void StartWithWindow(const Window& w) {
  // The script starts first, since the dots have to lie on the screen before ClearWindow blanks
  // the part inside the window. ExpectOutsideUntouched depends on the dots that remain.
  StartConsoleScript();
  for (auto& row : TheScreen.Cells) {
    for (auto& cell : row) cell.Glyph = '.';
  }
  SetWindow(w.Left, w.Top, w.Right, w.Bottom);
  ClearWindow();
}

// Line `row` of the window (window-relative), without trailing blanks.
std::string WindowLine(const Window& w, int row) {
  // Row 2 of the direction window is screen row 10 + 2 - 1 = 11, and its text is the 31 characters
  // from index 49.
  std::string line = ScreenRow(w.Top + row - 1).substr(w.Left - 1, w.Right - w.Left + 1);
  // On a blank line nothing is found and npos + 1 wraps to 0, so the whole line is erased and ""
  // is returned.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Window rows past the end of the list must be blank, so a case lists only the lines down to its
// last text. Expected lines carry no trailing blanks, because WindowLine strips them.
void ExpectWindowLines(const Window& w, const std::vector<std::string>& lines) {
  for (int row = 1; row <= w.Bottom - w.Top + 1; ++row) {
    const std::string expected = row <= static_cast<int>(lines.size()) ? lines[row - 1] : "";
    EXPECT_EQ(WindowLine(w, row), expected) << "window line " << row;
  }
}

void ExpectOutsideUntouched(const Window& w) {
  for (int y = 1; y <= kScreenRows; ++y) {
    for (int x = 1; x <= kScreenColumns; ++x) {
      const bool inside = x >= w.Left && x <= w.Right && y >= w.Top && y <= w.Bottom;
      if (!inside && CellGlyph(x, y) != '.') {
        // The first stray cell ends the search; a write that went wrong over a large area would
        // otherwise report a failure for each cell.
        ADD_FAILURE() << "cell " << x << "," << y << " outside the window was written";
        return;
      }
    }
  }
}

std::string Blanks(int count) { return std::string(count, ' '); }

struct WriteCase {
  const char* Name;
  Window Area;
  int Column, Row;                 // where writing starts, window-relative
  std::string Text;
  std::vector<std::string> Lines;  // the window's lines from the top; the rest blank
  int EndColumn, EndRow;           // the cursor afterwards, window-relative
  uint64_t Bells;
};

// A full line moves the cursor on at once, not at the next character: 31 x's end at column 1 of
// row 2. On the last row the same step scrolls: 'a' in column 31 of row 11 moves up to row 10 and
// 'b' starts the new row 11. In the line-end case ten line feeds go from row 1 to row 11 without
// scrolling, and the eleventh pushes "top" out of the window. A backspace moves without erasing:
// "ab\b\bX" leaves "Xb".
TEST(ScreenTest, WriteRulesHoldInsideTheWindow) {
  const WriteCase cases[] = {
      {"plain text advances", kFullScreen, 1, 1, "Saluton", {"Saluton"}, 8, 1, 0},
      {"wraps at the window's right edge", kDirectionWindow, 30, 1, "abcd",
       {Blanks(29) + "ab", "cd"}, 3, 2, 0},
      {"filling a line moves to the next", kDirectionWindow, 1, 1, std::string(31, 'x'),
       {std::string(31, 'x')}, 1, 2, 0},
      {"wrap on the last line scrolls the window", kDirectionWindow, 31, 11, "ab",
       {"", "", "", "", "", "", "", "", "", Blanks(30) + "a", "b"}, 2, 11, 0},
      {"line end below the last line scrolls", kDirectionWindow, 1, 1,
       "top" + std::string(10, '\n') + "\rlast\r\nnew",
       {"", "", "", "", "", "", "", "", "", "last", "new"}, 4, 11, 0},
      {"carriage return goes to the left edge", kDirectionWindow, 10, 3, "abc\rX",
       {"", "", "X" + Blanks(8) + "abc"}, 2, 3, 0},
      {"line feed keeps the column", kFullScreen, 5, 1, "a\nb", {Blanks(4) + "a", Blanks(5) + "b"},
       7, 2, 0},
      {"backspace moves one cell left", kFullScreen, 5, 1, "ab\b\bX", {Blanks(4) + "Xb"}, 6, 1, 0},
      {"backspace stops at the left edge", kDirectionWindow, 1, 2, "\b\bZ", {"", "Z"}, 2, 2, 0},
      {"bell rings without a cell", kDirectionWindow, 1, 1, "a\ab\a", {"ab"}, 3, 1, 2},
      {"other control bytes are glyphs", kFullScreen, 1, 1, "\x01\x1b\x7f\x00\x0c"s,
       {"\x01\x1b\x7f\x00\x0c"s}, 6, 1, 0},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    StartWithWindow(c.Area);
    MoveCursor(c.Column, c.Row);
    WriteText(c.Text);
    ExpectWindowLines(c.Area, c.Lines);
    ExpectOutsideUntouched(c.Area);
    EXPECT_EQ(CursorColumn(), c.EndColumn);
    EXPECT_EQ(CursorRow(), c.EndRow);
    EXPECT_EQ(BellCount(), c.Bells);
  }
}

// The column is relative to the window while CursorX counts from the screen's left edge, so column
// 1 here is screen column 50.
TEST(ScreenTest, EndLineStartsTheNextLineOfTheWindow) {
  StartWithWindow(kDirectionWindow);
  WriteText("Direkto");
  EndLine();
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(TheScreen.CursorX, 50);
}

// The width is a minimum: shorter numbers get blanks in front, with the minus sign counted, and
// longer ones are written whole. -5 in width 6 is four blanks and two characters. The bars around
// the number make missing or extra blanks visible.
TEST(ScreenTest, NumbersAreRightAlignedInTheirWidth) {
  const struct {
    long long Value;
    int Width;
    const char* Shown;
  } cases[] = {
      {7, 0, "7"},         {0, 0, "0"},           {7, 1, "7"},         {42, 1, "42"},
      {42, 6, "    42"},   {123456, 6, "123456"}, {1234567, 6, "1234567"},
      {-5, 6, "    -5"},   {65535, 6, " 65535"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Value) + " in width " + std::to_string(c.Width));
    StartConsoleScript();
    WriteText("|");
    WriteNumber(c.Value, c.Width);
    WriteText("|");
    EXPECT_EQ(ScreenLine(1), "|"s + c.Shown + "|");
  }
}

// The cursor waits at 5,5, so an ignored move is told apart from one that was carried out. A bad
// coordinate drops the whole move and is not pulled to the edge: 32,1 leaves the row at 5 as well.
// 31,11 is the last valid cell.
TEST(ScreenTest, MovesOutsideTheWindowAreIgnored) {
  const struct {
    int Column, Row;
    int ExpectedColumn, ExpectedRow;
  } cases[] = {
      {31, 11, 31, 11}, {1, 1, 1, 1}, {32, 1, 5, 5}, {1, 12, 5, 5}, {0, 1, 5, 5}, {3, -1, 5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Column) + "," + std::to_string(c.Row));
    StartWithWindow(kDirectionWindow);
    MoveCursor(5, 5);
    MoveCursor(c.Column, c.Row);
    EXPECT_EQ(CursorColumn(), c.ExpectedColumn);
    EXPECT_EQ(CursorRow(), c.ExpectedRow);
  }
}

TEST(ScreenTest, SetWindowPutsTheCursorTopLeftAndIgnoresBadEdges) {
  StartConsoleScript();
  SetWindow(50, 10, 80, 20);
  EXPECT_EQ(TheScreen.CursorX, 50);
  EXPECT_EQ(TheScreen.CursorY, 10);
  SetWindow(1, 1, 81, 25);  // past the screen: the window stays
  EXPECT_EQ(TheScreen.WindowLeft, 50);
  SetWindow(10, 5, 9, 6);   // right of its own right edge
  EXPECT_EQ(TheScreen.WindowRight, 80);
}

// The text colour fills bits 0 to 3, the background bits 4 to 6, and blinking is bit 7. Values
// that do not fit are cut to their bits: text 16 + 4 becomes 4 and background 8 + 2 becomes 2,
// together 0x24, so neither can switch blinking on by accident.
TEST(ScreenTest, ColoursMakeThePcAttribute) {
  const struct {
    int Text, Background;
    uint8_t Attribute;
  } cases[] = {
      {kLightGrey, kBlack, 0x07}, {kBlack, kLightGrey, 0x70}, {kLightGrey + kBlink, kBlack, 0x87},
      {15, 7, 0x7F},              {9, 1, 0x19},               {16 + 4, 8 + 2, 0x24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Text) + " on " + std::to_string(c.Background));
    StartConsoleScript();
    SetTextColour(c.Text);
    SetBackgroundColour(c.Background);
    WriteChar('w');
    EXPECT_EQ(CellColour(1, 1), c.Attribute);
  }
}

TEST(ScreenTest, ClearWindowBlanksInTheBackgroundColour) {
  StartWithWindow(kFullScreen);
  SetTextColour(kBlack);
  SetBackgroundColour(kLightGrey);
  SetWindow(50, 10, 80, 20);
  MoveCursor(4, 4);
  ClearWindow();
  // The 49 cells left of the window stay normal and the 31 inside turn reverse. Row 21, just below
  // the window, must not change at all. The move to 4,4 before the clearing shows that ClearWindow
  // itself takes the cursor home.
  EXPECT_EQ(RowColours(10), std::string(49, 'n') + std::string(31, 'r'));
  EXPECT_EQ(RowColours(21), std::string(80, 'n'));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

// Ending a line on window row 11 scrolls. Only the fresh line at screen row 20 takes the colours
// set now; the old line, moved up to row 19, keeps the colours it had.
TEST(ScreenTest, ScrolledInLineTakesTheCurrentColours) {
  StartWithWindow(kDirectionWindow);
  MoveCursor(1, 11);
  SetTextColour(kBlack);
  SetBackgroundColour(kLightGrey);
  EndLine();
  EXPECT_EQ(RowColours(20), std::string(49, 'n') + std::string(31, 'r'));
  EXPECT_EQ(RowColours(19), std::string(80, 'n'));
}

struct LineCase {
  const char* Name;
  Window Area;
  std::string Keys;   // each byte one key
  std::string Line;   // what ReadLine returns
  std::vector<std::string> Lines;  // the window's lines afterwards
  int EndColumn, EndRow;
};

// Enter also ends the line on the screen, so the cursor lands on the row after the echo. 33
// characters fill a window row and two cells of the next, which puts it on row 3. Of 300 keys 255
// are taken, and one backspace leaves 254 = 3 * 80 + 14, so the echo ends on row 4. In "\0H" the H
// is a scan code and must not be read as a letter.
TEST(ScreenTest, ReadLineEchoesAndEdits) {
  const LineCase cases[] = {
      {"enter ends the line", kFullScreen, "Saluton\r", "Saluton", {"Saluton"}, 1, 2},
      {"backspace takes back the last character", kFullScreen, "abc\b\bd\r", "ad", {"ad"}, 1, 2},
      {"backspace on an empty line does nothing", kFullScreen, "\b\bx\r", "x", {"x"}, 1, 2},
      {"control keys and Esc are not taken", kFullScreen, "a\x1b\t\x01" "b\r", "ab", {"ab"}, 1, 2},
      // The key of the house glyph is byte 127, DEL: a control byte too.
      {"the delete byte is not taken", kFullScreen, "a\x7f" "b\r", "ab", {"ab"}, 1, 2},
      {"a function key is skipped whole", kFullScreen, "a\0Hb\r"s, "ab", {"ab"}, 1, 2},
      {"code page 437 letters are taken", kFullScreen, "a\xA3\xE1\r", "a\xA3\xE1", {"a\xA3\xE1"}, 1, 2},
      {"echo wraps inside the window", kDirectionWindow, std::string(33, 'e') + "\r",
       std::string(33, 'e'), {std::string(31, 'e'), "ee"}, 1, 3},
      {"backspace goes back across a wrap", kDirectionWindow,
       std::string(32, 'e') + "\b\b\r", std::string(30, 'e'), {std::string(30, 'e')}, 1, 2},
      {"at most 255 characters", kFullScreen, std::string(300, 'x') + "\b\r",
       std::string(254, 'x'),
       {std::string(80, 'x'), std::string(80, 'x'), std::string(80, 'x'), std::string(14, 'x')}, 1, 5},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.Name);
    StartWithWindow(c.Area);
    TypeKeys(c.Keys);
    EXPECT_EQ(ReadLine(), c.Line);
    ExpectWindowLines(c.Area, c.Lines);
    EXPECT_EQ(CursorColumn(), c.EndColumn);
    EXPECT_EQ(CursorRow(), c.EndRow);
    // ReadLine has to read every key, also those it does not take, or they would turn up in the
    // next read.
    EXPECT_EQ(KeysLeft(), 0);
  }
}

// The key a combining mark arrives as: 0 and the mark's scan code.
std::string MarkKey(char32_t mark) {
  for (int place = 0; place < kComposingMarkCount; ++place) {
    // The braces build a string of two characters, so the leading zero byte is kept. The place in
    // kComposingMarks gives the scan code, the same numbering the key decoder uses.
    if (kComposingMarks[place] == mark) return std::string{'\0', static_cast<char>(kScanFirstMark + place)};
  }
  ADD_FAILURE() << "no key for the mark";
  return "";
}

// A joined letter replaces the one before it and may be longer: s and a circumflex become the two
// bytes "^s". After 254 e's and an s the line holds 255 bytes, so the second byte has no room; the
// s stays as typed and the bell rings. A mark that cannot join leaves the line unchanged.
TEST(ScreenTest, ReadLineJoinsACombiningMarkToTheLetterBeforeIt) {
  const std::string circumflex = MarkKey(0x0302);
  const struct {
    const char* Name;
    std::string Keys;   // each byte one key
    std::string Line;   // what ReadLine returns, also the echo
    uint64_t Bells;
  } cases[] = {
      {"s and a circumflex make the program's form of the letter", "fis" + circumflex + "o\r", "fi^so", 0},
      {"capitals too", "S" + circumflex + "\r", "^S", 0},
      {"u and a breve make the letter that u with breve is written as", "au" + MarkKey(0x0306) + "to\r",
       "a\xA3to", 0},
      {"a and a diaeresis make the code page's letter", "Ma" + MarkKey(0x0308) + "dchen\r", "M\x84" "dchen", 0},
      {"backspace then takes back the whole letter", "a" + MarkKey(0x0308) + "\b\r", "", 0},
      {"a mark at the start rings the bell", circumflex + "a\r", "a", 1},
      {"a mark on a letter it does not fit rings the bell", "x" + circumflex + "\r", "x", 1},
      {"a letter with circumflex takes no second one", "^s" + circumflex + "\r", "^s", 1},
      {"no room for the second byte rings the bell", std::string(254, 'e') + "s" + circumflex + "\r",
       std::string(254, 'e') + "s", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    StartWithWindow(kFullScreen);
    TypeKeys(c.Keys);
    EXPECT_EQ(ReadLine(), c.Line);
    EXPECT_EQ(BellCount(), c.Bells);
    // A longer line wraps over several rows and would not match a single expected one, so for it
    // only the returned text is checked.
    if (c.Line.size() < 80) ExpectWindowLines(kFullScreen, {c.Line});
    EXPECT_EQ(KeysLeft(), 0);
  }
}

TEST(ScreenTest, ReadLineGivesWhatWasTypedWhenInputEnds) {
  StartConsoleScript();
  ExpectEndOfInput();
  TypeKeys("abc");
  EXPECT_EQ(ReadLine(), "abc");
  EXPECT_TRUE(InputEnded());
  EXPECT_EQ(ReadLine(), "");
  EXPECT_EQ(ReadKey(), 0);
}

// Blank lines are skipped until one holds text, and its first word must be a number as a whole, so
// "12abc" and "1-2" give 0 while "12 34" gives 12. Values too large stop at the limit, on the
// negative side at -LLONG_MAX, which is one above LLONG_MIN.
TEST(ScreenTest, ReadNumberTakesTheFirstWholeNumber) {
  const struct {
    const char* Keys;
    long long Value;
  } cases[] = {
      {"42\r", 42},
      {"   42  \r", 42},
      {"\r   \r7\r", 7},
      {"-12\r", -12},
      {"+5\r", 5},
      {"12 34\r", 12},
      {"abc\r", 0},
      {"12abc\r", 0},
      {"-\r", 0},
      {"1-2\r", 0},
      {"99999999999999999999\r", LLONG_MAX},
      {"-99999999999999999999\r", -LLONG_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Keys);
    StartConsoleScript();
    TypeKeys(c.Keys);
    TypeKeys("next\r");
    EXPECT_EQ(ReadNumber(), c.Value);
    // The rest of the number's line is gone: the next read gets the next line.
    EXPECT_EQ(ReadLine(), "next");
  }
}

// Two blank lines and an unfinished one hold no number. The read has to return when the input ends
// instead of waiting for more.
TEST(ScreenTest, ReadNumberGivesZeroWhenInputEndsFirst) {
  StartConsoleScript();
  ExpectEndOfInput();
  TypeKeys("\r  \r  ");
  EXPECT_EQ(ReadNumber(), 0);
  EXPECT_TRUE(InputEnded());
}

// A function key takes two reads. After the 0 the scan code counts as a waiting key, so a caller
// that checks KeyWaiting before the second read still gets it.
TEST(ScreenTest, FunctionKeyGivesZeroThenItsScanCode) {
  StartConsoleScript();
  TypeFunctionKey(0x44);
  TypeKeys("x");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 0x44);
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(ScreenLine(1), "");  // read without echo
}

// Keys from TypeAhead are already waiting, while those from TypeKeys arrive only when the program
// reads. The discard therefore removes "abc" and leaves d for the next read.
TEST(ScreenTest, DiscardDropsOnlyKeysTypedAhead) {
  StartConsoleScript();
  TypeAhead("abc");
  TypeKeys("d");
  EXPECT_TRUE(KeyWaiting());
  DiscardWaitingKeys();
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 'd');
}

// The end shows only once a read finds nothing: after 'a' is read comes a 0, and from then on
// InputEnded is true. That is how a caller tells this 0 from the first half of a function key.
TEST(ScreenTest, EndedInputGivesZeroAndNoWaitingKey) {
  StartConsoleScript();
  ExpectEndOfInput();
  TypeAhead("a");
  EXPECT_FALSE(InputEnded());
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(InputEnded());
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(ScriptRanOut());
}

}  // namespace
