/*
 * Runs ShowLevel on small word tables with scripted keys and checks what it puts on the screen. A
 * test opens a table, answers the direction prompt, queues the level digit and a key for each page
 * wait it means to pass, and only then calls ShowLevel, which uses up those keys before it
 * returns. Screens seen during a wait come from the pictures taken there, the final one from
 * ScreenLine. Table, level counts and screen are shared globals, so the looping tests restart the
 * script and close the table in each round.
 */
#include <gtest/gtest.h>

#include "maintenance/maintenance.h"
#include "console/screen.h"
#include "shell/shell_state.h"
#include "tests/maintenance/maintenance_test_util.h"
#include "tests/support/console_script.h"

namespace {

const std::string kKeyPrompt = "Presu ian klavon !!!";
// One letter stands for the colour of one cell, 80 to a row, so kWordWidth must not exceed 80.
const std::string kBarColours = std::string(kWordWidth, 'r') + std::string(80 - kWordWidth, 'n');
const std::string kPlainColours(80, 'n');

// The level 3 of direction D holds `count` pairs, with other pairs between them.
std::vector<WordPair> PairsOnLevelThree(int count) {
  std::vector<WordPair> pairs;
  for (int n = 1; n <= count; ++n) {
    // The third value is the level for D, the fourth the level for E. Each "vorto" pair is thus on
    // level 3 of D and each "alia" pair on level 3 of E, and a listing has to skip every second
    // record.
    pairs.push_back({"vorto" + std::to_string(n), "Wort" + std::to_string(n), "3", "5"});
    pairs.push_back({"alia" + std::to_string(n), "ander" + std::to_string(n), "4", "3"});
  }
  return pairs;
}

class ShowLevelTest : public ::testing::Test {
 protected:
  void SetUp() override { StartConsoleScript(); }
  // A failed ASSERT leaves a test before its own CloseTable, so the table is closed here too;
  // after a looping test it may already be closed.
  void TearDown() override {
    StopCountingFileCalls();
    CloseTable(TheTable);
  }
};

TEST_F(ShowLevelTest, PagesOfTenWaitAfterEachFullPageAndAfterARemainder) {
  struct Case {
    int pairs;       // on the listed level
    int waits;       // key prompts the listing shows
    int last_shown;  // the pair whose words stand above the last prompt
  };
  // Ten pairs fill a page, so the waits are the pairs divided by ten, rounded up: 11 pairs wait
  // after pair 10 and after pair 11, while 20 wait twice and not a third time.
  const Case cases[] = {{3, 1, 3}, {10, 1, 10}, {11, 2, 11}, {20, 2, 20}, {21, 3, 21}};
  for (const auto& c : cases) {
    SCOPED_TRACE("pairs on the level: " + std::to_string(c.pairs));
    StartConsoleScript();
    OpenWordTable(PairsOnLevelThree(c.pairs));
    AnswerDirectionPrompt('D');
    TakePictureAtEachWait();
    // The digit picks the level and each blank answers one wait. A missing wait leaves a key over,
    // and an extra one runs the script out.
    TypeKeys("3" + std::string(c.waits, ' '));
    ShowLevel('D');
    EXPECT_FALSE(ScriptRanOut());
    EXPECT_EQ(KeysLeft(), 0) << "fewer waits than expected";
    const auto prompts = KeyPromptPictures();
    ASSERT_EQ(static_cast<int>(prompts.size()), c.waits);
    // Every prompt follows right below the pair shown last.
    const auto& last = prompts.back();
    const int prompt_row =
        static_cast<int>(std::find(last.Lines.begin(), last.Lines.end(), kKeyPrompt) - last.Lines.begin());
    ASSERT_GE(prompt_row, 2);
    EXPECT_EQ(last.Lines[prompt_row - 2], "Wort" + std::to_string(c.last_shown));
    EXPECT_EQ(last.Lines[prompt_row - 1], "vorto" + std::to_string(c.last_shown));
    CloseTable(TheTable);
  }
}

TEST_F(ShowLevelTest, FirstPageShowsTheAskedWordAsABarAboveItsAnswer) {
  struct Case {
    char key;
    std::string first;   // the bar
    std::string second;  // the line below it
  };
  // Level 3 of D holds the "vorto" pairs, level 3 of E the "alia" pairs.
  const Case cases[] = {{'D', "Wort", "vorto"}, {'E', "alia", "ander"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("direction ") + c.key);
    StartConsoleScript();
    OpenWordTable(PairsOnLevelThree(3));
    AnswerDirectionPrompt(c.key);
    TakePictureAtEachWait();
    TypeKeys("3 ");
    ShowLevel(c.key);
    const auto prompts = KeyPromptPictures();
    ASSERT_EQ(prompts.size(), 1u);
    const auto& page = prompts[0];
    // Pair n takes two rows: for n = 2 the bar is at index 2 and the answer at index 3, counted
    // from 0.
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(page.Lines[2 * n - 2], c.first + std::to_string(n));
      EXPECT_EQ(page.Colours[2 * n - 2], kBarColours);
      EXPECT_EQ(page.Lines[2 * n - 1], c.second + std::to_string(n));
      EXPECT_EQ(page.Colours[2 * n - 1], kPlainColours);
    }
    EXPECT_EQ(page.Lines[6], kKeyPrompt);
    EXPECT_EQ(page.Lines[7], "");
    CloseTable(TheTable);
  }
}

TEST_F(ShowLevelTest, LaterPagesGoOnBelowThePromptAndScrollTheScreen) {
  OpenWordTable(PairsOnLevelThree(20));
  AnswerDirectionPrompt('D');
  TakePictureAtEachWait();
  TypeKeys("3  ");
  ShowLevel('D');
  const auto prompts = KeyPromptPictures();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0].Lines[0], "Wort1");
  EXPECT_EQ(prompts[0].Lines[20], kKeyPrompt);
  // The second page began on the prompt's row 21 and pushed the first up.
  const auto& second = prompts[1];
  // The second page needs 20 rows and a prompt, rows 21 to 41 of a 25-row screen, so it scrolls by
  // 16. Pair 9 moves from row 17 to row 1.
  EXPECT_EQ(second.Lines[0], "Wort9");
  EXPECT_EQ(second.Lines[1], "vorto9");
  EXPECT_EQ(second.Lines[22], "Wort20");
  EXPECT_EQ(second.Colours[22], kBarColours);
  EXPECT_EQ(second.Lines[23], "vorto20");
  // A row scrolled in below a bar is blank on black, not on light grey.
  for (int x = kWordWidth + 1; x <= kScreenColumns; ++x) {
    EXPECT_EQ(CellColour(x, 24) & 0x70, 0) << "column " << x;
  }
  EXPECT_EQ(second.Lines[24], kKeyPrompt);
}

TEST_F(ShowLevelTest, EscAtAPageWaitEndsTheListingAtOnce) {
  OpenWordTable(PairsOnLevelThree(11));
  AnswerDirectionPrompt('D');
  TypeKeys("3\x1b");
  ShowLevel('D');
  EXPECT_FALSE(ScriptRanOut());
  // ScreenLine counts rows from 1. Pair 11 would have begun on row 21, over the prompt.
  EXPECT_EQ(ScreenLine(20), "vorto10");
  EXPECT_EQ(ScreenLine(21), kKeyPrompt) << "the eleventh pair was shown";
}

TEST_F(ShowLevelTest, EndOfInputAtAPageWaitEndsTheListing) {
  OpenWordTable(PairsOnLevelThree(11));
  AnswerDirectionPrompt('D');
  TypeKeys("3");
  ExpectEndOfInput();
  ShowLevel('D');
  EXPECT_EQ(ScreenLine(21), kKeyPrompt) << "the listing went on without a key";
}

TEST_F(ShowLevelTest, NoDigitOrAnEmptyLevelReturnsWithoutClearingTheScreen) {
  struct Case {
    std::string name;
    std::string keys;
    bool function_key;
  };
  const Case cases[] = {
      {"a letter", "x", false}, {"Esc", "\x1b", false}, {"Enter", "\r", false},
      {"a level without words", "7", false}, {"F3, whose scan code is '='", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartConsoleScript();
    OpenWordTable(PairsOnLevelThree(3));
    AnswerDirectionPrompt('D');
    TypeKeys(c.keys);
    if (c.function_key) TypeFunctionKey(61);
    // Counting starts after the table is open, so only reads made by ShowLevel itself would show.
    StartCountingFileCalls();
    ShowLevel('D');
    EXPECT_EQ(StopCountingFileCalls().Reads, 0);
    EXPECT_FALSE(ScriptRanOut());
    // The prompt stays in the direction window, with nothing echoed after it.
    EXPECT_EQ(ScreenLine(11), std::string(49, ' ') + "^Stupo : (0..9) =");
    // The column counts from the window's left edge: 17 characters of prompt, one blank, then the
    // cursor.
    EXPECT_EQ(CursorColumn(), 19);
    EXPECT_EQ(ScreenLine(1), "");
    CloseTable(TheTable);
  }
}

TEST_F(ShowLevelTest, CountedLevelWithoutRecordsClearsTheScreenAndDoesNotWait) {
  OpenWordTable(PairsOnLevelThree(3));
  // No pair is on level 6 of D, so the raised count gets past the check for an empty level and the
  // listing then finds nothing to show.
  LevelCounts[kDirectionGermanToEsperanto][6] = 2;
  AnswerDirectionPrompt('D');
  TypeKeys("6");
  ShowLevel('D');
  EXPECT_FALSE(ScriptRanOut());
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(ScreenLine(row), "") << "row " << row;
}

}  // namespace
