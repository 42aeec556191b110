// The multiple-choice drill, driven by scripted keys and by a learner that
// reads the screen: the slots, the verdict rows and the file afterwards.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>

#include "drills/drills.h"
#include "console/screen.h"
#include "shell/prompts.h"
#include "shell/shell_state.h"
#include "tests/drills/drill_fixture.h"
#include "tests/support/console_script.h"

namespace {

const char* const kLevelPrompt = "^Stupo : (0..9) =";
const char* const kAnswerPrompt = "Respondo (1-5; 6=Finu) :";

// Distinct words, so that a slot's text names its record; the last record
// is the last counted one.
std::vector<WordPair> NumberedWords(int count, const std::string& level_de) {
  std::vector<WordPair> pairs;
  for (int n = 1; n <= count; ++n) {
    // The shared number ties both words to their record, as with vorto3 and Wort3. The level
    // passed in goes to the D direction only; the other one stays at 1.
    pairs.push_back({"vorto" + std::to_string(n), "Wort" + std::to_string(n), level_de, "1"});
  }
  return pairs;
}

// The five slot texts on rows 11 to 15, without their "j : ".
std::vector<std::string> SlotsOnScreen() {
  std::vector<std::string> slots;
  for (int slot = 1; slot <= 5; ++slot) {
    const std::string line = ScreenLine(10 + slot);
    EXPECT_EQ(line.substr(0, 3), std::to_string(slot) + " :") << "row " << 10 + slot;
    // An empty slot leaves a line no longer than its label, and substr(4) would throw on a line of
    // three characters.
    slots.push_back(line.size() > 4 ? line.substr(4) : "");
  }
  return slots;
}

// What the learner knows: the answer to each question as it stands on row 9.
std::map<std::string, std::string> answers;

void LearnAnswers(const std::vector<WordPair>& pairs) {
  answers.clear();
  for (const WordPair& p : pairs) {
    // The key is row 9 exactly as the drill writes it, prefix included: "D:Hund" leads to hundo
    // and "E:hundo" to Hund. One map can thus serve both directions.
    answers["D:" + p.German] = p.Esperanto;
    answers["E:" + p.Esperanto] = p.German;
  }
}

// The slot holding the answer to the question on screen; 0 when none does.
int CorrectSlotOnScreen() {
  const std::vector<std::string> slots = SlotsOnScreen();
  int correct = 0;
  for (int slot = 1; slot <= 5; ++slot) {
    if (slots[slot - 1] != answers[ScreenLine(9)]) continue;
    // All five slots are looked at, even after a match, so that an answer offered twice is
    // noticed.
    EXPECT_EQ(correct, 0) << "the answer stands in two slots:\n" << ScreenDump();
    correct = slot;
  }
  return correct;
}

// At the answer prompt the learner picks the right slot, a wrong one, or 6,
// as long as picks are left; every other key comes from the script.
enum class Pick { kRight, kWrong, kEnd };
std::deque<Pick> picks;
// The fetcher in place before the learner stepped in front of it; PickFromScreen passes on to it
// whatever is not a pick.
KeyFetcher scripted_fetch = nullptr;

bool PickFromScreen(bool wait) {
  // The cursor row is checked as well as the text, because the prompt can still stand on row 17
  // while the drill waits for a key further down.
  const bool at_prompt = TheScreen.CursorY == 17 && ScreenLine(17) == kAnswerPrompt;
  // A mere look for keys must not use up a pick, and keys already queued go first. When the picks
  // run out, the script answers the prompt too.
  if (!wait || !at_prompt || picks.empty() || !TheScreen.Keys.empty()) return scripted_fetch(wait);
  const int correct = CorrectSlotOnScreen();
  const Pick pick = picks.front();
  picks.pop_front();
  if (pick == Pick::kEnd) PushKey('6');
  if (pick == Pick::kRight) PushKey(static_cast<uint8_t>('0' + correct));
  // The slot after the right one, with 5 going round to 1: a correct 3 gives 4 and a correct 5
  // gives 1. The result stays within 1 to 5 and differs from the right slot.
  if (pick == Pick::kWrong) PushKey(static_cast<uint8_t>('0' + correct % 5 + 1));
  return true;
}

class ChoiceDrillTest : public DrillTest {
 protected:
  void SetUp() override {
    DrillTest::SetUp();
    RestartScript();
  }
  // A fresh script with the learner in front of it, and no table open.
  void RestartScript() {
    // Tests that loop over cases open a new table each time, so the one from the case before has
    // to be closed first.
    if (opened_) CloseTable(TheTable);
    opened_ = false;
    StartConsoleScript();
    picks.clear();
    // By now FetchKeys must be the script's own fetcher again. If PickFromScreen from an earlier
    // round were saved here, it would call itself without end.
    scripted_fetch = FetchKeys;
    FetchKeys = PickFromScreen;
  }
  void TearDown() override {
    // Without this check a drill that stopped too early could pass, as its remaining picks would
    // go unnoticed.
    EXPECT_TRUE(picks.empty()) << "the drill ended before every pick was made";
    DrillTest::TearDown();
  }
  void OpenAndLearn(const std::vector<WordPair>& pairs) {
    OpenPairs(pairs);
    LearnAnswers(pairs);
  }
  // One question of a drill on `level`, ended with 6 at the answer prompt.
  void AskOnce(char level) {
    ResetScreen();
    // Both keys are queued in advance: the first answers the level prompt, the 6 ends the question
    // unjudged. No level changes, so a test can ask again and again under the same conditions,
    // with the question left on screen to read.
    TypeKeys(std::string{level, '6'});
    RunChoiceDrill('D');
  }
};

TEST_F(ChoiceDrillTest, RightPickSaysKorektaRaisesTheLevelAndGoesOnAtOnce) {
  const std::vector<WordPair> pairs = {{"hundo", "Hund", "1", "1"}, {"kato", "Katze", "1", "2"},
                                       {"domo", "Haus", "4", "1"}};
  OpenAndLearn(pairs);
  picks = {Pick::kRight, Pick::kRight};
  // Only the level is typed; both answers come from the picks. The record on level 4 is not asked
  // and must keep its level.
  TypeKeys("1");
  RunChoiceDrill('D');
  // The drill has returned on the last turn's screen, without waiting.
  EXPECT_EQ(ScreenLine(6), "Nelvas el ^stupo 1 (1)");
  EXPECT_EQ(ScreenLine(18), "korekta");
  EXPECT_EQ(ScreenLine(19), "");
  EXPECT_EQ(RowColours(18), std::string(80, 'n'));
  EXPECT_EQ(BellCount(), 2u);
  EXPECT_EQ(FileBytes(), WordTableBytes({{"hundo", "Hund", "2", "1"}, {"kato", "Katze", "2", "2"},
                                         {"domo", "Haus", "4", "1"}}));
  // The first index is the direction, 1 for D and 2 for E. Both words moved up, so level 1 falls
  // from 2 to 0 and level 2 rises from 0 to 2.
  EXPECT_EQ(LevelCounts[1][1], 0);
  EXPECT_EQ(LevelCounts[1][2], 2);
  EXPECT_EQ(LastLevel[1], 1);
  EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(ChoiceDrillTest, DirectionEOffersGermanAndWritesItsOwnField) {
  const std::vector<WordPair> pairs = {{"hundo", "Hund", "1", "5"}, {"kato", "Katze", "1", "1"},
                                       {"domo", "Haus", "4", "1"}};
  OpenAndLearn(pairs);
  // With BeepOn at 0 a right answer must stay silent; the test before this one counts a bell for
  // each right pick.
  BeepOn = 0;
  picks = {Pick::kRight};
  // In direction E the level comes from the fourth field, where only hundo has 5, so there is just
  // one question.
  TypeKeys("5");
  RunChoiceDrill('E');
  EXPECT_EQ(ScreenLine(9), "E:hundo");
  EXPECT_EQ(BellCount(), 0u);
  EXPECT_EQ(FileBytes(), WordTableBytes({{"hundo", "Hund", "1", "6"}, {"kato", "Katze", "1", "1"},
                                         {"domo", "Haus", "4", "1"}}));
  EXPECT_EQ(LastLevel[2], 5);
}

TEST_F(ChoiceDrillTest, WrongPickShowsTheAnswerSetApartAndWaitsForAKey) {
  const std::vector<WordPair> pairs = {{"hundo", "Hund", "2", "1"}, {"kato", "Katze", "1", "1"},
                                       {"domo", "Haus", "1", "1"}};
  OpenAndLearn(pairs);
  picks = {Pick::kWrong};
  // The 2 chooses the level and the x ends the wait after the verdict; the wrong pick is made from
  // the screen in between.
  TypeKeys("2x");
  RunChoiceDrill('D');
  EXPECT_EQ(ScreenLine(9), "D:Hund");
  EXPECT_EQ(ScreenLine(18), "nekorekta !!");
  EXPECT_EQ(ScreenLine(19), "");
  const std::string shown = ScreenLine(20);
  // An ASSERT, because the lines below read fixed places in this row. The opening text is 26
  // characters long, so the slot number stands at index 26 and the rest starts at 27.
  ASSERT_EQ(shown.substr(0, 26), "Korekta respondo estas : (");
  EXPECT_EQ(shown.substr(27), ")=hundo");
  const int correct = shown[26] - '0';
  EXPECT_EQ(ScreenLine(10 + correct), std::to_string(correct) + " : hundo");
  // "(k)=" and the whole 40-character field in black on light grey.
  EXPECT_EQ(RowColours(20), std::string(25, 'n') + std::string(44, 'r') + std::string(11, 'n'));
  EXPECT_EQ(ScreenLine(21), "Presu ian klavon !!!");
  EXPECT_EQ(TheScreen.Colour, 0x07);
  EXPECT_EQ(BellCount(), 0u);
  EXPECT_EQ(FileBytes(), WordTableBytes({{"hundo", "Hund", "1", "1"}, {"kato", "Katze", "1", "1"},
                                         {"domo", "Haus", "1", "1"}}));
  EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(ChoiceDrillTest, SixAfterAWrongPickOnlyEndsTheWait) {
  const std::vector<WordPair> pairs = NumberedWords(4, "3");
  OpenAndLearn(pairs);
  LevelCounts[1][3] = 2;  // only records 1 and 2 are gathered
  picks = {Pick::kWrong, Pick::kEnd};
  TypeKeys("3");
  // If the 6 from the wait were also taken as the answer to the next question, the drill would end
  // early and Pick::kEnd would be left over, which TearDown reports.
  TypeKeys("6");  // the key that WaitForKey waits for
  RunChoiceDrill('D');
  // The second question stands on screen, ended by 6 and not judged.
  EXPECT_EQ(ScreenLine(6), "Nelvas el ^stupo 3 (1)");
  EXPECT_EQ(ScreenLine(18), "");
  std::vector<WordPair> expected = pairs;
  // The order of the questions is random, so the screen tells which record was judged: if the
  // second question is Wort1, the first was record 2, at index 1. That one falls from 3 to 2.
  expected[ScreenLine(9) == "D:Wort1" ? 1 : 0].LevelDE = "2";
  EXPECT_EQ(FileBytes(), WordTableBytes(expected));
  EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(ChoiceDrillTest, OnlyOneToSixAnswerAndSixEndsWithoutAVerdict) {
  OpenAndLearn(NumberedWords(4, "3"));
  const std::string before = FileBytes();
  TypeKeys("3");
  // None of these is an answer, so the prompt has to pass over them all without a verdict.
  TypeKeys("0789a\r\x1b");
  // Such a key arrives as a 0 followed by its scan code. If the two were not read as a pair, the
  // second would pass for a choice of slot 1.
  TypeFunctionKey('1');  // a function key whose scan code is the digit 1
  TypeKeys("6");
  RunChoiceDrill('D');
  EXPECT_EQ(ScreenLine(17), kAnswerPrompt);
  EXPECT_EQ(ScreenLine(18), "");
  EXPECT_EQ(FileBytes(), before);
  EXPECT_FALSE(TheTable.Modified);
  // The level is remembered as soon as the drill starts, even if no question is answered.
  EXPECT_EQ(LastLevel[1], 3);
  EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(ChoiceDrillTest, LevelPromptDoesNotEchoAndRefusesOtherKeys) {
  struct LevelKey {
    std::string Keys;
    uint8_t WantedLastLevel;
  };
  // The 9 is refused although it is a digit, because no record stands on that level: both words
  // are on 3.
  const LevelKey kLevelKeys[] = {{"x", 7}, {"\r", 7}, {"\x1b", 7}, {"9", 7}, {"3", 3}};
  for (const LevelKey& k : kLevelKeys) {
    SCOPED_TRACE(k.Keys);
    RestartScript();
    OpenAndLearn(NumberedWords(2, "3"));
    // A value that no accepted key in this test can set, so a refused key shows by leaving it
    // alone.
    LastLevel[1] = 7;
    TypeKeys(k.Keys);
    if (k.WantedLastLevel == 3) {
      ExpectEndOfInput();  // the drill starts and then finds no key
    }
    RunChoiceDrill('D');
    if (k.WantedLastLevel == 7) {
      EXPECT_EQ(ScreenLine(1), kLevelPrompt);
    }
    EXPECT_EQ(LastLevel[1], k.WantedLastLevel);
    EXPECT_FALSE(TheTable.Modified);
  }
}

TEST_F(ChoiceDrillTest, VerdictsThatKeepTheLevelWriteNothing) {
  struct KeptLevel {
    const char* Level;
    Pick Verdict;
    std::string KeysAfter;  // the key for the wait after a wrong pick
  };
  // These are the ends of the scale: a wrong answer lowers neither 0 nor 1, and a right one does
  // not raise 9. The file must then stay as it was, byte for byte.
  const KeptLevel kKept[] = {{"0", Pick::kWrong, "x"}, {"1", Pick::kWrong, "x"}, {"9", Pick::kRight, ""}};
  for (const KeptLevel& k : kKept) {
    SCOPED_TRACE(k.Level);
    RestartScript();
    std::vector<WordPair> pairs = NumberedWords(3, "5");
    // Only record 2 gets the level under test and the others stay on 5, so it is certain to be the
    // one question asked.
    pairs[1].LevelDE = k.Level;
    OpenAndLearn(pairs);
    const std::string before = FileBytes();
    picks = {k.Verdict};
    TypeKeys(k.Level);
    TypeKeys(k.KeysAfter);
    RunChoiceDrill('D');
    EXPECT_EQ(FileBytes(), before);
    EXPECT_FALSE(TheTable.Modified);
    EXPECT_EQ(LevelCounts[1][pairs[1].LevelDE[0] - '0'], 1);
    EXPECT_EQ(KeysLeft(), 0);
  }
}

TEST_F(ChoiceDrillTest, ThreeRecordsAskingTheThirdOfferOnlyTheOtherTwo) {
  std::vector<WordPair> pairs = NumberedWords(3, "1");
  // Being alone on level 4, the third record is asked in each round, and the two others can appear
  // only as wrong answers.
  pairs[2].LevelDE = "4";
  OpenAndLearn(pairs);
  std::set<std::string> others;
  for (int question = 0; question < 300; ++question) {
    AskOnce('4');
    ASSERT_EQ(ScreenLine(9), "D:Wort3");
    const int correct = CorrectSlotOnScreen();
    ASSERT_NE(correct, 0) << ScreenDump();
    const std::vector<std::string> slots = SlotsOnScreen();
    for (int slot = 1; slot <= 5; ++slot) {
      if (slot != correct) others.insert(slots[slot - 1]);
    }
  }
  // The exact set also rules out an empty slot, which would add an empty string. The many rounds
  // are there because the other answers are drawn at random.
  EXPECT_EQ(others, (std::set<std::string>{"vorto1", "vorto2"}));
}

TEST_F(ChoiceDrillTest, CorrectSlotIsUniformAndTheLastRecordNeverFillsAnother) {
  constexpr int kRecords = 8;
  constexpr int kQuestions = 4000;
  OpenAndLearn(NumberedWords(kRecords, "1"));
  int correct_in[6] = {};
  std::map<std::string, int> offered;  // other answers, by text
  for (int question = 0; question < kQuestions; ++question) {
    AskOnce('1');
    const int correct = CorrectSlotOnScreen();
    ASSERT_NE(correct, 0) << ScreenDump();
    ++correct_in[correct];
    const std::vector<std::string> slots = SlotsOnScreen();
    for (int slot = 1; slot <= 5; ++slot) {
      // Counts the four slots besides the correct one. The last record is on level 1 as well, so
      // it can be asked and stand in the correct slot without being counted here.
      if (slot != correct) ++offered[slots[slot - 1]];
    }
  }
  for (int slot = 1; slot <= 5; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    // A fifth is 800; 4.5 standard deviations (25) either side.
    EXPECT_GT(correct_in[slot], 690);
    EXPECT_LT(correct_in[slot], 910);
  }
  EXPECT_EQ(offered.count("vorto8"), 0u);
  EXPECT_EQ(offered.size(), 7u);  // records 1 to 7, all of them
}

TEST_F(ChoiceDrillTest, OneRecordLeavesTheOtherSlotsEmpty) {
  OpenAndLearn(NumberedWords(1, "1"));
  std::set<int> correct_slots;
  for (int question = 0; question < 40; ++question) {
    AskOnce('1');
    const int correct = CorrectSlotOnScreen();
    ASSERT_NE(correct, 0) << ScreenDump();
    correct_slots.insert(correct);
    const std::vector<std::string> slots = SlotsOnScreen();
    for (int slot = 1; slot <= 5; ++slot) {
      if (slot != correct) {
        EXPECT_EQ(slots[slot - 1], "") << ScreenDump();
      }
    }
  }
  // With five equally likely slots, a given one is missed in all 40 rounds with a chance of 0.8 to
  // the 40th, about 0.00013. For the five together that is less than one in a thousand.
  EXPECT_EQ(correct_slots.size(), 5u);
}

TEST_F(ChoiceDrillTest, TwoRecordsOfferRecordOneOnlyWhenRecordTwoIsAsked) {
  struct Asked {
    int Record;
    std::string Other;  // what the other slots show
  };
  // The last counted record is not offered as a wrong answer. When record 1 is asked, record 2 is
  // the only other one and also the last, so the slots stay empty; when record 2 is asked, record
  // 1 can fill them.
  for (const Asked& a : {Asked{1, ""}, Asked{2, "vorto1"}}) {
    SCOPED_TRACE("record " + std::to_string(a.Record));
    RestartScript();
    std::vector<WordPair> pairs = NumberedWords(2, "1");
    // The asked record stands alone on level 6, so the drill cannot choose the other one.
    pairs[a.Record - 1].LevelDE = "6";
    OpenAndLearn(pairs);
    for (int question = 0; question < 20; ++question) {
      AskOnce('6');
      const int correct = CorrectSlotOnScreen();
      ASSERT_NE(correct, 0) << ScreenDump();
      const std::vector<std::string> slots = SlotsOnScreen();
      for (int slot = 1; slot <= 5; ++slot) {
        if (slot != correct) {
          EXPECT_EQ(slots[slot - 1], a.Other) << ScreenDump();
        }
      }
    }
  }
}

TEST_F(ChoiceDrillTest, WordTotalBeyondTheTableOffersOnlyRecordsOfTheTable) {
  std::vector<WordPair> pairs = NumberedWords(2, "1");
  pairs[0].LevelDE = "6";
  OpenAndLearn(pairs);
  // With a total of 40, record 2 is no longer the last counted one and may be offered, unlike in
  // the test above. Records 3 to 40 do not exist in the table, and none of them may leave a slot
  // empty.
  WordTotal = 40;
  for (int question = 0; question < 20; ++question) {
    AskOnce('6');
    const int correct = CorrectSlotOnScreen();
    ASSERT_NE(correct, 0) << ScreenDump();
    const std::vector<std::string> slots = SlotsOnScreen();
    for (int slot = 1; slot <= 5; ++slot) {
      if (slot != correct) {
        EXPECT_EQ(slots[slot - 1], "vorto2") << ScreenDump();
      }
    }
  }
}

}  // namespace
