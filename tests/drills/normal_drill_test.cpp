// The normal drill, driven by scripted keys: the level prompt, the order and
// count of the questions, ending with "#", and the file after each verdict.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "drills/drills.h"
#include "console/screen.h"
#include "shell/shell_state.h"
#include "tests/drills/drill_fixture.h"
#include "tests/drills/screen_waits.h"
#include "tests/support/console_script.h"

namespace {

// Screen lines are compared without trailing blanks, so the blank after "=" is missing here; it
// shows up once a digit is echoed behind it, as in "= 8".
const char* const kLevelPrompt = "^Stupo : (0..9) =";
const char* const kVerdictQuestion = "^Cu respondo estas korekta (J/N) :";

// Five words on level 2 in direction 1 (records 2, 3, 5, 6, 7) among others.
std::vector<WordPair> FiveOnLevelTwo() {
  // The third value is the level for direction 1, the fourth that for direction 2. Four words
  // stand on level 2 in direction 2, so a drill that mixed up the directions would ask other words
  // and show another count.
  return {{"hundo", "Hund", "4", "2"},  {"kato", "Katze", "2", "1"}, {"domo", "Haus", "2", "1"},
          {"arbo", "Baum", "0", "2"},   {"akvo", "Wasser", "2", "3"}, {"pano", "Brot", "2", "9"},
          {"lakto", "Milch", "2", "2"}, {"suno", "Sonne", "5", "2"}};
}

// Works on its own copy and finds the record by its German word, because the draw is random and
// the screen shows only that word. This needs each German word to occur once in the table.
std::vector<WordPair> WithLevel(std::vector<WordPair> pairs, const std::string& german, const std::string& level) {
  for (WordPair& p : pairs) {
    if (p.German == german) p.LevelDE = level;
  }
  return pairs;
}

// Row 19 holds the word asked behind a label of two characters: "D:Katze" gives "Katze". It serves
// only drills that ask in German.
std::string GermanAsked(const ScreenWait& w) { return w.Lines[19].substr(2); }

class NormalDrillTest : public DrillTest {};

TEST_F(NormalDrillTest, EachWordIsAskedOnceWhileTheCountFalls) {
  OpenPairs(FiveOnLevelTwo());
  // The table must be open first, because path_ is set by opening it and the recorder reads that
  // file at each wait.
  RecordScreenWaits(path_);
  TypeKeys("2");
  // Enter alone gives an empty line, which is never a certain match, so each turn also needs the
  // "j" at the verdict question. The keys thus fit whatever word is drawn.
  for (int i = 0; i < 5; ++i) TypeKeys("\rj");  // an empty answer, judged right

  RunNormalDrill('D');

  // The answer prompt "?:" takes two columns of row 20, so an answer not yet begun leaves the
  // cursor at column 3. Waits at the verdict question, column 35 of row 24, are left out.
  const std::vector<ScreenWait> turns = WaitsAt(3, 20);
  ASSERT_EQ(turns.size(), 5u);
  std::set<std::string> asked;
  std::vector<WordPair> expected = FiveOnLevelTwo();
  for (size_t i = 0; i < turns.size(); ++i) {
    SCOPED_TRACE("turn " + std::to_string(i + 1));
    // The number in brackets is the count of words still to be asked, this one included: 5 on the
    // first turn and 1 on the last.
    EXPECT_EQ(turns[i].Lines[16], "Nelvas el ^stupo 2 (" + std::to_string(5 - i) + ")  #=Finu");
    EXPECT_EQ(turns[i].Lines[17], "");
    EXPECT_EQ(turns[i].Lines[20], "?:");
    // The file holds every verdict given so far, and only those.
    EXPECT_EQ(turns[i].File, WordTableBytes(expected));
    // The expected table moves on only after the comparison, so the first turn is checked against
    // the untouched table and the third against two verdicts. The word has to be read from the
    // screen, as the draw decides the order.
    asked.insert(GermanAsked(turns[i]));
    expected = WithLevel(expected, GermanAsked(turns[i]), "3");
  }
  // Five turns and five different words together show that no word came twice.
  EXPECT_EQ(asked, (std::set<std::string>{"Katze", "Haus", "Wasser", "Brot", "Milch"}));
  EXPECT_EQ(FileBytes(), WordTableBytes(expected));
  // No word stood on level 3 in direction 1 at the start, so the five right answers carry level 2
  // over to it entirely.
  EXPECT_EQ(LevelCounts[1][2], 0);
  EXPECT_EQ(LevelCounts[1][3], 5);
  EXPECT_EQ(LastLevel[1], 2);
  EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(NormalDrillTest, VerdictQuestionStandsBelowTheShownWord) {
  OpenPairs({{"hundo", "Hund", "4", "2"}});
  RecordScreenWaits(path_);
  // "4" answers the level prompt, "kato" and Enter the word, and "n" the verdict question, so
  // "hundo" goes from level 4 to 3.
  TypeKeys("4kato\rn");
  RunNormalDrill('D');
  const std::vector<ScreenWait> verdict = WaitsAt(35, 24);
  ASSERT_EQ(verdict.size(), 1u);
  EXPECT_EQ(verdict[0].Lines[16], "Nelvas el ^stupo 4 (1)  #=Finu");
  EXPECT_EQ(verdict[0].Lines[19], "D:Hund");
  EXPECT_EQ(verdict[0].Lines[20], "?:kato");
  EXPECT_EQ(verdict[0].Lines[21], "E:hundo");
  EXPECT_EQ(verdict[0].Lines[24], kVerdictQuestion);
  EXPECT_EQ(FileBytes(), WordTableBytes({{"hundo", "Hund", "3", "2"}}));
}

TEST_F(NormalDrillTest, CertainMatchCountsAndTheLastWordEndsTheDrill) {
  OpenPairs({{"hundo", "Hund", "4", "2"}, {"kato", "Katze", "1", "1"}});
  // No verdict key follows, because five matching letters need no question. "hundo" is the only
  // word on level 4, so the drill must then end by itself without "#".
  TypeKeys("4HUNDO\r");
  RunNormalDrill('D');
  EXPECT_EQ(BellCount(), 1u);
  EXPECT_EQ(ScreenLine(21), "E:hundo");
  EXPECT_EQ(ScreenLine(24), "");
  EXPECT_EQ(FileBytes(), WordTableBytes({{"hundo", "Hund", "5", "2"}, {"kato", "Katze", "1", "1"}}));
  EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(NormalDrillTest, DirectionEAsksEsperantoAndWritesItsOwnField) {
  OpenPairs(FiveOnLevelTwo());
  RecordScreenWaits(path_);
  TypeKeys("3Wasser\r");  // level 3 of direction 2 holds "akvo" alone
  RunNormalDrill('E');
  const std::vector<ScreenWait> turns = WaitsAt(3, 20);
  ASSERT_EQ(turns.size(), 1u);
  EXPECT_EQ(turns[0].Lines[19], "E:akvo");
  EXPECT_EQ(ScreenLine(21), "D:Wasser");
  std::vector<WordPair> expected = FiveOnLevelTwo();
  expected[4].LevelED = "4";
  EXPECT_EQ(FileBytes(), WordTableBytes(expected));
  // Each direction remembers its own last level, so this drill leaves the other at the 0 from
  // SetUp.
  EXPECT_EQ(LastLevel[2], 3);
  EXPECT_EQ(LastLevel[1], 0);
}

TEST_F(NormalDrillTest, LineBeginningWithHashEndsWithoutJudging) {
  for (const char* line : {"#\r", "#kato\r"}) {
    SCOPED_TRACE(line);
    if (opened_) CloseTable(TheTable);
    StartConsoleScript();
    OpenPairs(FiveOnLevelTwo());
    const std::string before = FileBytes();
    TypeKeys("2");
    // Only the first character counts: "#kato" ends the drill just as "#" does and is not judged
    // as an answer.
    TypeKeys(line);
    RunNormalDrill('D');
    EXPECT_EQ(FileBytes(), before);
    EXPECT_FALSE(TheTable.Modified);
    EXPECT_EQ(LevelCounts[1][2], 5);
    // The level is remembered once it is chosen and has words, even if no word is judged
    // afterwards.
    EXPECT_EQ(LastLevel[1], 2);
    EXPECT_EQ(KeysLeft(), 0);
  }
}

TEST_F(NormalDrillTest, BlankBeforeHashIsAnOrdinaryAnswer) {
  OpenPairs(FiveOnLevelTwo());
  RecordScreenWaits(path_);
  // The keys fall into four parts: "2" for the level, " #" and Enter as an answer, "n" for its
  // verdict, then "#" and Enter to end the second turn. The leading blank makes the first "#" part
  // of an answer, so that word drops to level 1.
  TypeKeys("2 #\rn#\r");
  RunNormalDrill('D');
  const std::vector<ScreenWait> turns = WaitsAt(3, 20);
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_EQ(turns[1].Lines[16], "Nelvas el ^stupo 2 (4)  #=Finu");
  EXPECT_EQ(FileBytes(), WordTableBytes(WithLevel(FiveOnLevelTwo(), GermanAsked(turns[0]), "1")));
  EXPECT_EQ(LevelCounts[1][1], 1);
  EXPECT_EQ(LevelCounts[1][2], 4);
}

TEST_F(NormalDrillTest, LevelPromptRefusesEverythingButADigit) {
  struct RefusedKey {
    const char* Name;
    std::string Keys;
    uint8_t ScanCode;  // a function key instead of Keys
  };
  const RefusedKey kRefused[] = {
      {"Enter", "\r", 0}, {"Esc", "\x1b", 0}, {"letter", "a", 0}, {"capital D", "D", 0}, {"F1", "", 0x3B}};
  for (const RefusedKey& refused : kRefused) {
    SCOPED_TRACE(refused.Name);
    if (opened_) CloseTable(TheTable);
    StartConsoleScript();
    OpenPairs(FiveOnLevelTwo());
    // A value that no key here could set, so a refused key that still changed the remembered level
    // would be noticed.
    LastLevel[1] = 7;
    if (refused.ScanCode != 0) TypeFunctionKey(refused.ScanCode);
    // The function key case has no Keys, so its scan code is all that the prompt receives.
    TypeKeys(refused.Keys);
    RunNormalDrill('D');
    EXPECT_EQ(ScreenLine(1), kLevelPrompt);
    EXPECT_EQ(ScreenLine(2), "");
    EXPECT_EQ(LastLevel[1], 7);
    EXPECT_FALSE(TheTable.Modified);
    // The refused key is used up, and the drill returns at once without asking for the level
    // again.
    EXPECT_EQ(KeysLeft(), 0);
  }
}

TEST_F(NormalDrillTest, KeyTypedBeforeTheLevelPromptIsDiscarded) {
  OpenPairs(FiveOnLevelTwo());
  LastLevel[1] = 7;
  TypeAhead("2");
  // Had the "2" typed ahead been taken, level 2 would be drilled and remembered. Instead "x" is
  // what the prompt reads, and it is refused.
  TypeKeys("x");
  RunNormalDrill('D');
  EXPECT_EQ(LastLevel[1], 7);
  EXPECT_EQ(ScreenLine(1), kLevelPrompt);
}

TEST_F(NormalDrillTest, LevelWithoutWordsEchoesTheDigitAndReturns) {
  OpenPairs(FiveOnLevelTwo());
  LastLevel[1] = 7;
  // No word is on level 8 in direction 1. The digit is echoed and the line ended, but the drill
  // returns before it remembers the level, so the 7 set above remains.
  TypeKeys("8");
  RunNormalDrill('D');
  EXPECT_EQ(ScreenLine(1), "^Stupo : (0..9) = 8");
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(LastLevel[1], 7);
}

TEST_F(NormalDrillTest, CountsOutOfStepWithTheTableEndBeforeTheFirstQuestion) {
  OpenPairs(FiveOnLevelTwo());
  // The count alone lets the level pass, so 7 is echoed and remembered, unlike a level whose count
  // is 0. Gathering then finds no record, and the drill must end without asking for an answer that
  // has no word.
  LevelCounts[1][7] = 3;  // no record stands on level 7
  TypeKeys("7");
  RunNormalDrill('D');
  EXPECT_EQ(ScreenLine(1), "^Stupo : (0..9) = 7");
  EXPECT_EQ(LastLevel[1], 7);
  EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(NormalDrillTest, LevelsWithDecimalsAreDrilledAtTheirRoundedLevel) {
  // 2.6 rounds to 3 and 2.4 to 2, so level 3 holds the first and third records. Both are judged
  // right and get 4.0: the step starts from the rounded level and does not add 1 to 2.6.
  const std::vector<FieldSpec> fields = {
      {"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'N', 3, 1}, {"F21", 'N', 3, 1}};
  OpenTableBytes(BuildTableBytes(fields, {{"unu", "eins", "2.6", "1.0"},
                                          {"du", "zwei", "2.4", "1.0"},
                                          {"tri", "drei", "3.0", "1.0"}}));
  RecordScreenWaits(path_);
  TypeKeys("3\rj\rj");
  RunNormalDrill('D');
  const std::vector<ScreenWait> turns = WaitsAt(3, 20);
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_EQ(turns[0].Lines[16], "Nelvas el ^stupo 3 (2)  #=Finu");
  EXPECT_EQ(FileBytes(), BuildTableBytes(fields, {{"unu", "eins", "4.0", "1.0"},
                                                  {"du", "zwei", "2.4", "1.0"},
                                                  {"tri", "drei", "4.0", "1.0"}}));
}

TEST_F(NormalDrillTest, AnswerCutShortByTheEndOfInputIsNotJudged) {
  OpenPairs({{"hundo", "Hund", "4", "2"}});
  const std::string before = FileBytes();
  TypeKeys("4hundo");  // the right word, but no Enter
  ExpectEndOfInput();
  RunNormalDrill('D');
  EXPECT_EQ(FileBytes(), before);
  EXPECT_FALSE(TheTable.Modified);
  // The typed letters match the stored word, so judging them would have rung the bell. Silence
  // shows that the unfinished line never reached the verdict.
  EXPECT_EQ(BellCount(), 0u);
}

}  // namespace
