/*
 * Tests PromoteNewWords, which asks for a number and lifts that many randomly drawn words from
 * level 0 to level 1 in one direction. Since the draw is random, the tests do not name the words
 * expected; PromotedRecords compares the file before and after, collects the records that moved
 * and fails on any other changed byte. The file, LevelCounts and the counted file calls must then
 * agree on the number. The random generator is seeded once per test, in SetUp, so each run repeats
 * the same draws.
 */
#include <gtest/gtest.h>

#include <set>

#include "maintenance/maintenance.h"
#include "console/screen.h"
#include "shell/random.h"
#include "shell/shell_state.h"
#include "tests/maintenance/maintenance_test_util.h"
#include "tests/support/console_script.h"

namespace {

// 37 new words in direction D between words of other levels; in direction
// E the same words stand on level 4.
std::vector<WordPair> ThirtySevenNewWords() {
  // The list has 43 records: three old words, the 37 new ones, and one more old word after each
  // tenth. New words therefore have gaps between them, and a record number cannot be mistaken for
  // a position among the candidates.
  std::vector<WordPair> pairs = NumberedPairs(3, "2", "0", 100);
  for (int n = 1; n <= 37; ++n) {
    pairs.push_back({"nova" + std::to_string(n), "neu" + std::to_string(n), "0", "4"});
    if (n % 10 == 0) pairs.push_back({"malnova" + std::to_string(n), "alt" + std::to_string(n), "1", "0"});
  }
  return pairs;
}

// The records, from 1, whose D level went from 0 to 1; fails on any other
// change of the file.
std::set<int> PromotedRecords(const std::string& before, const std::string& after) {
  std::set<int> promoted;
  EXPECT_EQ(before.size(), after.size());
  // One byte of deletion mark and two words of 40 put the D level at offset 81.
  const int level_de = 1 + 2 * kWordWidth;  // offset of F12 in a record
  // Both sizes bound the loop, because the EXPECT above does not stop the function when they
  // differ.
  for (size_t at = 0; at < before.size() && at < after.size(); ++at) {
    if (before[at] == after[at]) continue;
    const bool in_records = at >= kHeaderLength;
    // In the header this unsigned difference wraps, which does no harm since in_records is tested
    // before the result is used. Byte 325 gives 164 past the header, so record 1 counted from 0
    // and offset 81; it is reported as record 2.
    const size_t record = (at - kHeaderLength) / kRecordLength;
    const size_t offset = (at - kHeaderLength) % kRecordLength;
    if (in_records && offset == level_de && before[at] == '0' && after[at] == '1') {
      promoted.insert(static_cast<int>(record) + 1);
    } else {
      ADD_FAILURE() << "byte " << at << " changed from " << int(before[at]) << " to " << int(after[at]);
    }
  }
  return promoted;
}

class PromoteNewWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartConsoleScript();
    SeedRandom(2024);
  }
  void TearDown() override {
    StopCountingFileCalls();
    CloseTable(TheTable);
  }
};

TEST_F(PromoteNewWordsTest, PromotesTheWantedNumberOfNewWords) {
  struct Case {
    std::string answer;
    int promoted;
  };
  // An empty or blank answer is asked again, a number is read up to the first character that does
  // not belong to it, and text without a number counts as 0. More than 37 means all 37. The two
  // large values catch a cut to fewer bits: 65537 would become 1 in 16 bits, and 4294967301 would
  // become 5 in 32.
  const Case cases[] = {
      {"5\r", 5}, {"100\r", 37}, {"0\r", 0}, {"\r5\r", 5}, {"   \r  12 and more\r", 12},
      {"-3\r", 0}, {"65537\r", 37}, {"4294967301\r", 37}, {"abc\r", 0}, {"+2\r", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("answer " + c.answer);
    StartConsoleScript();
    const std::string path = OpenWordTable(ThirtySevenNewWords());
    const std::string before = ReadFileBytes(path);
    auto counts = CountsOf(kDirectionGermanToEsperanto);
    const auto other_counts = CountsOf(kDirectionEsperantoToGerman);
    AnswerDirectionPrompt('D');
    TypeKeys(c.answer);
    StartCountingFileCalls();
    PromoteNewWords('D');
    const FileCalls calls = StopCountingFileCalls();
    EXPECT_FALSE(ScriptRanOut());
    // One walk to gather the candidates, then each drawn word read again.
    EXPECT_EQ(calls.Reads, static_cast<int>(ThirtySevenNewWords().size()) + c.promoted);
    EXPECT_EQ(calls.Writes, c.promoted);
    const std::set<int> promoted = PromotedRecords(before, ReadFileBytes(path));
    EXPECT_EQ(static_cast<int>(promoted.size()), c.promoted);
    // What leaves level 0 must arrive on level 1, so the sum of the counts stays the same.
    counts[0] -= c.promoted;
    counts[1] += c.promoted;
    EXPECT_EQ(CountsOf(kDirectionGermanToEsperanto), counts);
    EXPECT_EQ(CountsOf(kDirectionEsperantoToGerman), other_counts);
    CloseTable(TheTable);
  }
}

TEST_F(PromoteNewWordsTest, PromptNamesTheWordsOnLevelZero) {
  OpenWordTable(ThirtySevenNewWords());
  AnswerDirectionPrompt('D');
  TypeKeys("1\r");
  PromoteNewWords('D');
  EXPECT_EQ(ScreenLine(11), std::string(49, ' ') + "Nombro (max.37) = 1");
}

// No key is queued, so a prompt that appeared after all would make the script run out.
TEST_F(PromoteNewWordsTest, NoNewWordsMeansNoPromptAndNoChange) {
  const std::string path = OpenWordTable(NumberedPairs(4, "2", "0"));
  const std::string before = ReadFileBytes(path);
  AnswerDirectionPrompt('D');
  StartCountingFileCalls();
  PromoteNewWords('D');
  const FileCalls calls = StopCountingFileCalls();
  EXPECT_EQ(calls.Reads, 0);
  EXPECT_EQ(calls.Writes, 0);
  EXPECT_FALSE(ScriptRanOut());
  EXPECT_EQ(ScreenLine(11), "");
  EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(PromoteNewWordsTest, EndOfInputBeforeTheNumberIsConfirmedPromotesNothing) {
  // The input ends before any key, after a digit without Enter, and after two empty answers that
  // each brought the prompt back. The lone "5" must not be taken as confirmed.
  for (const std::string keys : {"", "5", "\r\r"}) {
    SCOPED_TRACE("typed: " + keys);
    StartConsoleScript();
    const std::string path = OpenWordTable(ThirtySevenNewWords());
    const std::string before = ReadFileBytes(path);
    const auto counts = CountsOf(kDirectionGermanToEsperanto);
    AnswerDirectionPrompt('D');
    TypeKeys(keys);
    ExpectEndOfInput();
    PromoteNewWords('D');
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(CountsOf(kDirectionGermanToEsperanto), counts);
    CloseTable(TheTable);
  }
}

TEST_F(PromoteNewWordsTest, DrawsAtRandomAmongAllNewWords) {
  // Over many calls, promoting one word at a time, every new word's chance
  // comes up: a draw that favoured the front of the list would miss some.
  std::set<int> ever_promoted;
  // The table is built afresh in each round, so all 37 words are candidates again, while the
  // generator runs on; seeding it inside the loop would draw the same word every time. With a fair
  // draw, a given word is missed in all 300 rounds with a chance of (36/37)^300, about 0.03
  // percent.
  for (int call = 0; call < 300; ++call) {
    StartConsoleScript();
    const std::string path = OpenWordTable(ThirtySevenNewWords());
    const std::string before = ReadFileBytes(path);
    AnswerDirectionPrompt('D');
    TypeKeys("1\r");
    PromoteNewWords('D');
    const auto promoted = PromotedRecords(before, ReadFileBytes(path));
    ever_promoted.insert(promoted.begin(), promoted.end());
    CloseTable(TheTable);
  }
  EXPECT_EQ(ever_promoted.size(), 37u);
}

TEST_F(PromoteNewWordsTest, CountsAboveTheTableStopWhenTheCandidatesRunOut) {
  const std::string path = OpenWordTable(ThirtySevenNewWords());
  const std::string before = ReadFileBytes(path);
  // The count is raised above the 37 words really there, so 45 is accepted as a possible number.
  // Drawing must then end when no candidate is left, and the count falls only by the words
  // promoted: 50 - 37 = 13.
  LevelCounts[kDirectionGermanToEsperanto][0] = 50;
  AnswerDirectionPrompt('D');
  TypeKeys("45\r");
  PromoteNewWords('D');
  EXPECT_EQ(PromotedRecords(before, ReadFileBytes(path)).size(), 37u);
  EXPECT_EQ(LevelCounts[kDirectionGermanToEsperanto][0], 13);
}

TEST_F(PromoteNewWordsTest, OnlyTheFirstTwentyThousandNewWordsAreCandidates) {
  const int kNew = 20005;
  const std::string path = OpenWordTable(NumberedPairs(kNew, "0", "0"));
  const std::string before = ReadFileBytes(path);
  AnswerDirectionPrompt('D');
  TypeKeys(std::to_string(kNew) + "\r");
  PromoteNewWords('D');
  const auto promoted = PromotedRecords(before, ReadFileBytes(path));
  EXPECT_EQ(promoted.size(), 20000u);
  // The set is sorted, so its last element is the highest record promoted. Together with the size
  // this proves that records 1 to 20000 moved and the last five stayed on level 0.
  EXPECT_EQ(*promoted.rbegin(), 20000);
  EXPECT_EQ(LevelCounts[kDirectionGermanToEsperanto][0], 5);
  EXPECT_EQ(LevelCounts[kDirectionGermanToEsperanto][1], 20000);
}

}  // namespace
