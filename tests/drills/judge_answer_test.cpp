// Judging a typed answer: what is shown, when the bell sounds, when the
// learner is asked, and what reaches the file.
#include <gtest/gtest.h>

#include <string>

#include "drills/drills.h"
#include "console/screen.h"
#include "shell/shell_state.h"
#include "tests/drills/drill_fixture.h"
#include "tests/support/console_script.h"

namespace {

// The text has 34 characters, so a cursor left right behind it stands in column 35, the column
// checked when the question is expected.
const char* const kVerdictQuestion = "^Cu respondo estas korekta (J/N) :";

// One answer judged on a table of one record. Bell and Asked are independent: a match of two
// letters rings and still asks, while a longer match rings and settles the verdict alone. NewLevel
// equal to OldLevel means that nothing may move.
struct JudgeCase {
  const char* Name;
  int Direction;
  std::string Stored;    // the answer side of the record
  std::string Typed;     // the learner's line
  bool Beep;             // BeepOn
  uint8_t ScanCode;      // a function key typed first (0: none)
  std::string Ahead;     // keys typed before the question appears
  std::string Keys;      // keys typed at the question
  int OldLevel;
  bool Bell;             // a bell expected
  bool Asked;            // the verdict question expected
  int NewLevel;
};

// Small letters: the German a with diaeresis is byte 0x84, its capital 0x8E.
const JudgeCase kJudgeCases[] = {
    {"SmallLettersMatchAtOnce", 1, "Hundo", "hundo", true, 0, "", "", 3, true, false, 4},
    {"ThreeLettersAreACertainMatch", 1, "kaj", "KAJ", true, 0, "", "", 3, true, false, 4},
    {"TrailingBlankIsAsked", 1, "Hundo", "hundo ", true, 0, "", "J", 3, false, true, 4},
    {"LeadingBlankIsAsked", 1, "Hundo", " hundo", true, 0, "", "n", 3, false, true, 2},
    {"TwoLettersMatchButAreAsked", 1, "ja", "JA", true, 0, "", "j", 3, true, true, 4},
    {"TwoLettersOverruledWrong", 1, "ja", "ja", true, 0, "", "N", 3, true, true, 2},
    {"EmptyAnswerShowsWordAndAsks", 1, "Hundo", "", true, 0, "", "N", 3, false, true, 2},
    {"EmptyAnswerJudgedRight", 1, "Hundo", "", true, 0, "", "j", 0, false, true, 1},
    {"CapitalUmlautDoesNotMatch", 2, "B\x84r", "B\x8Er", true, 0, "", "N", 2, false, true, 1},
    {"SameUmlautMatches", 2, "B\x84r", "b\x84r", true, 0, "", "", 2, true, false, 3},
    {"BellOffMatchIsSilent", 1, "Hundo", "HUNDO", false, 0, "", "", 3, false, false, 4},
    {"BellOffTwoLettersAsked", 2, "ja", "ja", false, 0, "", "j", 8, false, true, 9},
    {"OtherKeysAreIgnored", 1, "Hundo", "kato", true, 0, "", "\rY\x1bx1j", 3, false, true, 4},
    {"FunctionKeyScanCodeIsNoVerdict", 1, "Hundo", "kato", true, 'J', "", "n", 3, false, true, 2},
    {"KeyTypedAheadIsDiscarded", 1, "Hundo", "kato", true, 0, "J", "n", 3, false, true, 2},
    {"BlankFieldAndEmptyAnswerDoNotMatch", 1, "", "", true, 0, "", "j", 3, false, true, 4},
    {"InnerBlanksMustAgree", 2, "bona tago", "bona  tago", true, 0, "", "n", 1, false, true, 1},
};

// The level under test goes into the field of the given direction, and the other direction stands
// on 5. A step written to the wrong field would therefore show up when the file's bytes are
// compared.
std::vector<WordPair> OneRecord(int direction, const std::string& stored, int level) {
  const std::string own = std::to_string(level);
  if (direction == kDirectionGermanToEsperanto) return {{stored, "Germana", own, "5"}};
  return {{"esperanta", stored, "5", own}};
}

class JudgeAnswerTest : public DrillTest {};

TEST_F(JudgeAnswerTest, ShowsStoredWordAsksWhenUncertainAndStepsLevel) {
  for (const JudgeCase& c : kJudgeCases) {
    SCOPED_TRACE(c.Name);
    // SetUp runs once for the whole test, not once per case, so the loop itself closes the table
    // of the case before and starts the console afresh.
    if (opened_) CloseTable(TheTable);
    StartConsoleScript();
    OpenPairs(OneRecord(c.Direction, c.Stored, c.OldLevel));
    BeepOn = c.Beep;
    // Both counts are read before judging, since JudgeAnswer changes them in place. If the level
    // stays, the two names stand for the same element.
    const uint16_t old_count = LevelCounts[c.Direction][c.OldLevel];
    const uint16_t new_count = LevelCounts[c.Direction][c.NewLevel];
    // These keys are there before the question appears and must not answer it. With "J" typed
    // ahead and "n" typed at the question, level 3 has to fall to 2; a "J" that was kept would
    // raise it to 4.
    if (!c.Ahead.empty()) TypeAhead(c.Ahead);
    if (c.ScanCode != 0) TypeFunctionKey(c.ScanCode);
    TypeKeys(c.Keys);
    // JudgeAnswer is given no record number: the word is read from the current record, and the new
    // level is expected in that same record.
    GoToRecord(TheTable, 1);
    const std::string correct = GetText(TheTable, c.Direction == 1 ? "F1" : "F2");
    // Starting on row 21 fixes the rows checked below: the stored word on 21, two empty rows, then
    // the question, or just the cursor, on 24.
    MoveCursor(1, 21);

    JudgeAnswer(correct, c.Typed, c.Direction, c.OldLevel);

    const std::string label = c.Direction == 1 ? "E:" : "D:";
    EXPECT_EQ(ScreenLine(21), label + c.Stored);
    EXPECT_EQ(ScreenLine(22), "");
    EXPECT_EQ(ScreenLine(23), "");
    EXPECT_EQ(ScreenLine(24), c.Asked ? kVerdictQuestion : "");
    EXPECT_EQ(CursorRow(), 24);
    EXPECT_EQ(CursorColumn(), c.Asked ? 35 : 1);
    EXPECT_EQ(BellCount(), c.Bell ? 1u : 0u);
    // No key may be left over. In the case "\rY\x1bx1j" the five keys before "j" are read and
    // passed over, and only "j" gives the verdict.
    EXPECT_EQ(KeysLeft(), 0);
    EXPECT_EQ(FileBytes(), WordTableBytes(OneRecord(c.Direction, c.Stored, c.NewLevel)));
    // A right answer on level 3 takes one from its count and adds one to that of level 4. A wrong
    // answer on level 1 stays there, so moved is 0 and both checks expect the same unchanged
    // count.
    const int moved = c.NewLevel != c.OldLevel ? 1 : 0;
    EXPECT_EQ(LevelCounts[c.Direction][c.OldLevel], old_count - moved);
    EXPECT_EQ(LevelCounts[c.Direction][c.NewLevel], new_count + moved);
  }
}

TEST_F(JudgeAnswerTest, StoredWordIsShownWithTheBlanksThatFillItsField) {
  OpenPairs({{"Hundo", "Hund", "3", "3"}});
  TypeKeys("j");
  // The text comes back at the full field width, "Hundo" with 35 blanks. Label 2, field 40 and 38
  // more blanks make up the 80 columns of the row compared below.
  const std::string correct = GetText(TheTable, "F1");
  JudgeAnswer(correct, "kato", 1, 3);
  // The 40 characters of the field, then CR LF LF: the blanks overwrite
  // what stood on the row.
  EXPECT_EQ(ScreenRow(1), "E:" + correct + std::string(38, ' '));
  // Output began on row 1 here, so the question lands three rows further down, as it does from row
  // 21 to 24 in the cases above.
  EXPECT_EQ(ScreenLine(4), kVerdictQuestion);
}

TEST_F(JudgeAnswerTest, EndOfInputAtTheQuestionGivesNoVerdict) {
  OpenPairs({{"Hundo", "Hund", "3", "3"}});
  const std::string before = FileBytes();
  ExpectEndOfInput();
  // "kato" does not match, so the verdict depends on a key that never comes. That must count
  // neither as right nor as wrong: level, count and file all stay.
  JudgeAnswer(GetText(TheTable, "F1"), "kato", 1, 3);
  EXPECT_EQ(FileBytes(), before);
  EXPECT_FALSE(TheTable.Modified);
  EXPECT_EQ(LevelCounts[1][3], 1);
}

}  // namespace
