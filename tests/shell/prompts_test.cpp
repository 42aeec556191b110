/*
 * Feeds scripted keys to WaitForKey, AskDirection and ReadPlainKey and checks both the key they
 * return and the screen and cursor they leave. The script, the window and the cursor are shared
 * state, so each test or case begins with StartConsoleScript. A function key arrives as two codes,
 * 0 and a scan code, and several tests make sure that the second is not taken for a letter.
 */
#include "shell/prompts.h"

#include <gtest/gtest.h>

#include "console/screen.h"
#include "tests/support/console_script.h"

namespace {

const std::string kKeyPrompt = "Presu ian klavon !!!";
// The blank after \xA3 ends the escape, which would otherwise take in any hex digit that followed.
const std::string kDirectionPrompt = "Direkto (D)-E a\xA3 (E)-D   :";

// Where WaitForKey puts its prompt for a cursor in a window.
struct PromptPlacement {
  const char* Case;
  int Left, Top, Right, Bottom;  // the window, in screen cells
  int Column, Row;               // the cursor, window-relative
  int PromptColumn, PromptRow;   // where the prompt starts, in screen cells
};

// In the window from 50,10 to 80,20, row 3 is screen row 12, so the prompt goes to row 13 at
// column 50. Row 11 is the last one and has none below it, so the prompt starts at the cursor: 50
// + 5 - 1 = 54.
const PromptPlacement kPlacements[] = {
    {"column 1: the cursor's own row", 1, 1, 80, 25, 1, 5, 1, 5},
    {"another column: the next row", 1, 1, 80, 25, 10, 5, 1, 6},
    {"last row, column 1: that row", 1, 1, 80, 25, 1, 25, 1, 25},
    {"last row, another column: at the cursor", 1, 1, 80, 25, 10, 25, 10, 25},
    {"small window, another column", 50, 10, 80, 20, 4, 3, 50, 13},
    {"small window, last row: at the cursor", 50, 10, 80, 20, 5, 11, 54, 20},
};

}  // namespace

TEST(WaitForKeyTest, PlacesTheBlinkingPromptAndPutsTheCursorBack) {
  for (const PromptPlacement& c : kPlacements) {
    SCOPED_TRACE(c.Case);
    StartConsoleScript();
    SetWindow(c.Left, c.Top, c.Right, c.Bottom);
    MoveCursor(c.Column, c.Row);
    TypeKeys("x");
    EXPECT_EQ(WaitForKey(), 'x');
    const std::string row = ScreenRow(c.PromptRow);
    EXPECT_EQ(row.substr(c.PromptColumn - 1, kKeyPrompt.size()), kKeyPrompt);
    // One cell more than the prompt is compared, to show that the blinking stops right behind it.
    EXPECT_EQ(RowColours(c.PromptRow).substr(c.PromptColumn - 1, kKeyPrompt.size() + 1),
              std::string(kKeyPrompt.size(), 'b') + "n");
    EXPECT_EQ(CursorColumn(), c.Column);
    EXPECT_EQ(CursorRow(), c.Row);
    // Output goes on where the cursor stood, in the normal colours.
    WriteChar('#');
    EXPECT_EQ(CellGlyph(c.Left + c.Column - 1, c.Top + c.Row - 1), '#');
    EXPECT_EQ(CellColour(c.Left + c.Column - 1, c.Top + c.Row - 1), 0x07);
  }
}

TEST(WaitForKeyTest, IgnoresTypeAheadAndReturnsTheKeyPressedAfterThePrompt) {
  StartConsoleScript();
  TypeAhead("abc");
  TypeKeys("\x1b");
  EXPECT_EQ(WaitForKey(), kKeyEscape);
  EXPECT_EQ(KeysLeft(), 0);
}

TEST(WaitForKeyTest, FunctionKeyGivesZeroAndTakesItsScanCodeAlong) {
  StartConsoleScript();
  TypeFunctionKey(68);  // F10
  TypeKeys("y");
  EXPECT_EQ(WaitForKey(), 0);
  // Had the scan code 68 stayed queued, this read would give 'D' instead of 'y'.
  EXPECT_EQ(ReadKey(), 'y');
}

TEST(AskDirectionTest, AcceptsOnlyDAndEInEitherCase) {
  struct Case {
    const char* Name;
    std::string Keys;  // one key each
    char Expected;
  };
  const Case cases[] = {
      {"lower-case d", "d", 'D'},
      {"capital D", "D", 'D'},
      {"lower-case e", "e", 'E'},
      {"capital E", "E", 'E'},
      {"x, Enter, blank and 5 are ignored", "x\r 5e", 'E'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartConsoleScript();
    TypeKeys(c.Keys);
    EXPECT_EQ(AskDirection(), c.Expected);
    // The window starts at column 50, index 49, and the accepted letter is echoed as a capital.
    EXPECT_EQ(ScreenLine(10).substr(49), kDirectionPrompt + c.Expected);
    EXPECT_EQ(KeysLeft(), 0);
  }
}

TEST(AskDirectionTest, LeavesItsWindowSetWithTheCursorOnTheNextLine) {
  StartConsoleScript();
  TypeKeys("e");
  AskDirection();
  EXPECT_EQ(TheScreen.WindowLeft, 50);
  EXPECT_EQ(TheScreen.WindowTop, 10);
  EXPECT_EQ(TheScreen.WindowRight, 80);
  EXPECT_EQ(TheScreen.WindowBottom, 20);
  EXPECT_EQ(CursorColumn(), 1);
  // Window row 2 is screen row 11, just below the question.
  EXPECT_EQ(CursorRow(), 2);
}

TEST(AskDirectionTest, FunctionKeyScanCodeNeverPicksADirection) {
  // F10 sends 0 and 68, the code of "D"; Alt+E style codes are skipped too.
  StartConsoleScript();
  TypeFunctionKey(68);
  TypeFunctionKey(101);
  TypeKeys("e");
  EXPECT_EQ(AskDirection(), 'E');
}

TEST(AskDirectionTest, DiscardsTypeAhead) {
  StartConsoleScript();
  TypeAhead("d");
  TypeKeys("e");
  EXPECT_EQ(AskDirection(), 'E');
}

TEST(AskDirectionTest, EndOfInputReturnsWithoutAnAnswer) {
  StartConsoleScript();
  ExpectEndOfInput();
  // The "x" is no answer, so the next read meets the end of input. The return value is left
  // unchecked: InputEnded tells the caller that no direction was chosen.
  TypeKeys("x");
  AskDirection();
  EXPECT_TRUE(InputEnded());
  EXPECT_EQ(ScreenLine(10).substr(49), kDirectionPrompt);
}

TEST(ReadPlainKeyTest, SkipsFunctionKeysWhole) {
  StartConsoleScript();
  TypeFunctionKey(59);
  TypeKeys("j");
  EXPECT_EQ(ReadPlainKey(), 'j');
}

TEST(ReadPlainKeyTest, GivesZeroOnceInputHasEnded) {
  StartConsoleScript();
  ExpectEndOfInput();
  TypeFunctionKey(59);
  // A skipped function key gives no 0 of its own, so this 0 stands for the end of input.
  EXPECT_EQ(ReadPlainKey(), 0);
  EXPECT_TRUE(InputEnded());
}
