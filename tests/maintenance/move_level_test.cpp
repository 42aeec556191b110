/*
 * Checks that MoveLevel moves all words of one level to another, in one direction only, and that a
 * move broken off or without effect leaves the table alone. The direction prompt is answered first
 * through AnswerDirectionPrompt, and then two digits, source and target, are typed for MoveLevel
 * itself. Results are compared in the file, in LevelCounts and in the number of reads and writes,
 * which are counted only around the call.
 */
#include <gtest/gtest.h>

#include "maintenance/maintenance.h"
#include "console/screen.h"
#include "trainer/level_statistics.h"
#include "shell/shell_state.h"
#include "tests/maintenance/maintenance_test_util.h"
#include "tests/support/console_script.h"

namespace {

// Level 5 and level 1 of D mixed, with the E levels all different from them.
std::vector<WordPair> MixedLevels() {
  return {{"unu", "eins", "5", "2"},   {"du", "zwei", "1", "5"},  {"tri", "drei", "5", "5"},
          {"kvar", "vier", "3", "1"},  {"kvin", "fuenf", "5", "0"}, {"ses", "sechs", "0", "9"}};
}

// Works out the expected table independently of the code under test. The pairs come by value, so
// the caller's list stays as it was, and only the level of the chosen direction is touched.
std::vector<WordPair> WithLevels(std::vector<WordPair> pairs, const std::string& from, const std::string& to,
                                 bool german_to_esperanto) {
  for (auto& p : pairs) {
    std::string& level = german_to_esperanto ? p.LevelDE : p.LevelED;
    if (level == from) level = to;
  }
  return pairs;
}

class MoveLevelTest : public ::testing::Test {
 protected:
  void SetUp() override { StartConsoleScript(); }
  void TearDown() override {
    StopCountingFileCalls();
    CloseTable(TheTable);
  }
};

TEST_F(MoveLevelTest, MovesEveryWordOfTheSourceLevelAndOnlyInItsDirection) {
  struct Case {
    char key;
    int source;
    int target;
  };
  // For D from 5 to 1, three words move (unu, tri, kvin), so level 1 grows from one word to four.
  // "tri" is on level 5 in both directions, so a move that touched the wrong field would show
  // there.
  const Case cases[] = {{'D', 5, 1}, {'E', 5, 9}, {'D', 5, 0}, {'E', 0, 7}, {'D', 3, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("direction ") + c.key + ", " + std::to_string(c.source) + " to " +
                 std::to_string(c.target));
    StartConsoleScript();
    const std::string path = OpenWordTable(MixedLevels());
    const int direction = DirectionOfKey(c.key);
    // The two direction numbers add up to 3, so this gives the opposite one.
    const int other = 3 - direction;
    auto counts = CountsOf(direction);
    const auto other_counts = CountsOf(other);
    AnswerDirectionPrompt(c.key);
    TypeKeys(std::to_string(c.source) + std::to_string(c.target));
    StartCountingFileCalls();
    MoveLevel(c.key);
    const FileCalls calls = StopCountingFileCalls();
    EXPECT_FALSE(ScriptRanOut());
    // One walk over the six records, one write for each moved word.
    EXPECT_EQ(calls.Reads, 6);
    // The counts were taken before the move and must be compared here, before the lines below turn
    // them into the expected result.
    EXPECT_EQ(calls.Writes, counts[c.source]);
    const auto expected = WithLevels(MixedLevels(), std::to_string(c.source), std::to_string(c.target), c.key == 'D');
    EXPECT_EQ(ReadFileBytes(path), WordTableBytes(expected));
    counts[c.target] += counts[c.source];
    counts[c.source] = 0;
    EXPECT_EQ(CountsOf(direction), counts);
    EXPECT_EQ(CountsOf(other), other_counts);
    CloseTable(TheTable);
  }
}

// The prompts stand on rows 11 and 12 behind 49 blanks, and each digit stays visible after its own
// prompt.
TEST_F(MoveLevelTest, BothDigitsAreEchoedOnTheirPromptLines) {
  OpenWordTable(MixedLevels());
  AnswerDirectionPrompt('D');
  TypeKeys("51");
  MoveLevel('D');
  EXPECT_EQ(ScreenLine(11), std::string(49, ' ') + "de ^stupo     = 5");
  EXPECT_EQ(ScreenLine(12), std::string(49, ' ') + "al ^stupo     = 1");
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(MoveLevelTest, CancelledOrEmptyMovesChangeNothing) {
  struct Case {
    std::string name;
    std::string keys;
    bool ends_input;
  };
  // Each case must end before the table is read, hence zero reads as well as zero writes. In "71"
  // no word has D level 7, which the counts already tell without a walk. A bad source key ends the
  // move at once, so "x" needs no second key.
  const Case cases[] = {
      {"a letter as source", "x", false},
      {"Esc as target", "5\x1b", false},
      {"Enter as target", "5\r", false},
      {"source equal to target", "55", false},
      {"a source level without words", "71", false},
      {"input ending at the source prompt", "", true},
      {"input ending at the target prompt", "5", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartConsoleScript();
    const std::string path = OpenWordTable(MixedLevels());
    const std::string before = ReadFileBytes(path);
    const auto counts = CountsOf(kDirectionGermanToEsperanto);
    AnswerDirectionPrompt('D');
    TypeKeys(c.keys);
    if (c.ends_input) ExpectEndOfInput();
    StartCountingFileCalls();
    MoveLevel('D');
    const FileCalls calls = StopCountingFileCalls();
    EXPECT_EQ(calls.Reads, 0);
    EXPECT_EQ(calls.Writes, 0);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(CountsOf(kDirectionGermanToEsperanto), counts);
    CloseTable(TheTable);
  }
}

TEST_F(MoveLevelTest, WiderLevelFieldGetsTheTargetRightAligned) {
  // F21 is four wide with one decimal place, so the new level must be written in the same form as
  // the old: "5.0" becomes "2.0". The first word is already on level 2, which makes the count
  // there 2.
  const std::vector<FieldSpec> fields = {{"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'N', 3, 0}, {"F21", 'N', 4, 1}};
  const std::string path = ScratchDirectory() + "/larga.dbf";
  WriteFileBytes(path, BuildTableBytes(fields, {{"unu", "eins", "5", "2.0"}, {"du", "zwei", "4", "5.0"}}));
  OpenTable(TheTable, path);
  CountLevels();
  AnswerDirectionPrompt('E');
  TypeKeys("52");
  MoveLevel('E');
  EXPECT_EQ(ReadFileBytes(path),
            BuildTableBytes(fields, {{"unu", "eins", "5", "2.0"}, {"du", "zwei", "4", "2.0"}}));
  EXPECT_EQ(LevelCounts[kDirectionEsperantoToGerman][2], 2);
  EXPECT_EQ(LevelCounts[kDirectionEsperantoToGerman][5], 0);
}

}  // namespace
