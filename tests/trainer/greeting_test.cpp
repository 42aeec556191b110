/*
 * Checks ShowGreeting against a scratch table of two words and a scripted console. The greeting
 * clears the screen, shows its text, counts the table into WordTotal and LevelCounts, and then
 * waits for one key at a prompt on row 24. The tests pin that order as well as the result, because
 * text, count and prompt share global screen and table state.
 */
#include "trainer/greeting.h"

#include <gtest/gtest.h>

#include "console/screen.h"
#include "shell/shell_state.h"
#include "tests/support/console_script.h"
#include "tests/support/table_files.h"

namespace {

// The greeting as the learner sees it, code page 437, without trailing blanks.
const char* const kGreetingText[kGreetingRows] = {
    "                           Saluton kara samideano !",
    "",
    "",
    " Mi estas via nova ESPERANTO-Repetitoro, kiu neniam perdos sian nervojn.",
    "",
    " Mia patro, Lenno Kestel, opiniis, ke estas optima lerni kun komputilo.",
    "",
    " Pardonu, ke mi skribas la signon ^ anta\xA3, anstata\xA3 super la konsonanto,",
    "",
    " sed la konstruktistoj de komputilo-alfabeto ne pensis al ESPERANTO.",
    "",
    "",
    "                       Hallo liebe Gleichgesinnte !",
    "",
    " Ich bin dein neuer ESPERANTO-Repetitor, der nie seine Nerven verlieren wird.",
    "",
    " Mein Vater, Lenno Kestel, dachte, da\xE1 es optimal ist mit dem Computer zu",
    "",
    " lernen. Verzeihe, da\xE1 ich das Zeichen ^ vor, statt auf den Konsonanten",
    "",
    " schreibe, aber die Entwickler des Computer-Zeichensatzes dachten nicht an",
    "",
    " ESPERANTO.",
};

class GreetingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartConsoleScript();
    const std::string path = ScratchDirectory() + "/vortoj.dbf";
    WriteFileBytes(path, WordTableBytes({{"hundo", "Hund", "3", "1"}, {"kato", "Katze", "3", "0"}}));
    // EndOfTable is global and a finished count leaves it true, so it is reset before the table is
    // opened.
    EndOfTable = false;
    OpenTable(TheTable, path);
    ASSERT_EQ(TableStatus, 0);
    WordTotal = 0;
  }
  void TearDown() override { CloseTable(TheTable); }
};

}  // namespace

TEST(GreetingRowTest, EveryRowIsSeventySevenCharacters) {
  for (int row = 1; row <= kGreetingRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const std::string want = kGreetingText[row - 1];
    // The subtraction is unsigned, so no text row may be longer than kGreetingWidth.
    EXPECT_EQ(GreetingRow(row), want + std::string(kGreetingWidth - want.size(), ' '));
  }
  EXPECT_EQ(GreetingRow(15).back(), '.');  // row 15 fills the width
}

TEST_F(GreetingTest, ShowsTheTextCountsAndWaitsWithThePromptOnRow24) {
  // Leftovers on screen must go: the greeting clears first.
  WriteText("Datenara nomo : vortoj");
  TypeKeys("x");
  ShowGreeting();
  for (int row = 1; row <= kGreetingRows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(ScreenLine(row), kGreetingText[row - 1]);
    EXPECT_EQ(RowColours(row), std::string(80, 'n'));
  }
  EXPECT_EQ(ScreenLine(24), "Presu ian klavon !!!");
  // The prompt is 20 characters long, so its colour ends at column 20 and column 21 is back to
  // 'n'.
  EXPECT_EQ(RowColours(24).substr(0, 21), std::string(20, 'b') + "n");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 24);
  EXPECT_EQ(WordTotal, 2);
  EXPECT_EQ(LevelCounts[1][3], 2);
  EXPECT_EQ(LevelCounts[2][0], 1);
}

TEST_F(GreetingTest, KeysTypedDuringTheCountDoNotEndIt) {
  TypeAhead("abc");  // waiting before the prompt appears
  // Had one of "abc" been taken as the answer, this key would still be in the script afterwards.
  TypeKeys("\x1b");
  ShowGreeting();
  EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(GreetingTest, FunctionKeyEndsItWhole) {
  // A function key arrives as two codes. If the greeting took just the first, ReadKey would return
  // 59 below, not '8'.
  TypeFunctionKey(59);
  TypeKeys("8");
  ShowGreeting();
  EXPECT_EQ(ReadKey(), '8');
}

namespace {

std::string shown_first_row;
int shown_word_total = -1;

// Each call overwrites the record, so the test sees the last screen presented during ShowGreeting.
void RecordShownScreen() {
  shown_first_row = ScreenLine(1);
  shown_word_total = WordTotal;
}

}  // namespace

// A large table takes a moment to count: the greeting must be on the
// terminal before the count starts, not only at the key prompt after it.
TEST_F(GreetingTest, GreetingIsShownBeforeTheTableIsCounted) {
  PresentScreen = RecordShownScreen;
  TypeKeys("x");
  ShowGreeting();
  // The hook is global; an empty one keeps later tests from recording here.
  PresentScreen = [] {};
  EXPECT_EQ(shown_first_row, kGreetingText[0]);
  EXPECT_EQ(shown_word_total, 0);
  EXPECT_EQ(WordTotal, 2);
}
