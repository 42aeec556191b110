#include <gtest/gtest.h>

#include "console/key_decoder.h"
#include "console/screen.h"
#include "maintenance/maintenance.h"
#include "pairs/word_pairs.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"
#include "tests/maintenance/maintenance_test_util.h"
#include "tests/support/bench_table.h"
#include "tests/support/console_script.h"
#include "text/code_page_437.h"
#include "trainer/level_statistics.h"

namespace {

const std::string kQuestion = "Korekte ?  (Jes/No/Finu) :";

std::vector<WordPair> TwoPairs() { return {{"kato", "Katze", "3", "4"}, {"muso", "Maus", "0", "2"}}; }

class AddWordsTest : public ::testing::Test {
 protected:
  void SetUp() override { StartConsoleScript(); }
  void TearDown() override {
    StopCountingFileCalls();
    CloseTable(TheTable);
  }
};

TEST_F(AddWordsTest, PassShowsTheHeaderTheWordsAndTheQuestionOnTheirRows) {
  OpenWordTable(TwoPairs());
  TypeKeys("hundo\rHund\rF");
  AddWords();
  const std::string expected[] = {
      "Aldonu novan vorton (3) plus traduko (D)=germ./(E)=esp.", "", "", "(E) = hundo", "(D) = Hund", "", "", "",
      "(E) = hundo", "(D) = Hund", "", "", kQuestion, "",
  };
  for (int row = 1; row <= 14; ++row) EXPECT_EQ(ScreenLine(row), expected[row - 1]) << "row " << row;
  EXPECT_EQ(CursorRow(), 13);
  EXPECT_EQ(CursorColumn(), static_cast<int>(kQuestion.size()) + 1);
}

TEST_F(AddWordsTest, DecisionKeysInEitherCase) {
  struct Case {
    std::string key;
    bool stored;    // the pair on the screen became a record
    bool finished;  // AddWords returned after this pair
  };
  const Case cases[] = {{"J", true, false}, {"j", true, false}, {"N", false, false},
                        {"n", false, false}, {"F", false, true}, {"f", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("key " + c.key);
    StartConsoleScript();
    const std::string path = OpenWordTable(TwoPairs());
    const auto counts_de = CountsOf(kDirectionGermanToEsperanto);
    const auto counts_ed = CountsOf(kDirectionEsperantoToGerman);
    TakePictureAtEachWait();
    TypeKeys("hundo\rHund\r" + c.key);
    if (!c.finished) TypeKeys("x\ry\rF");
    StartCountingFileCalls();
    AddWords();
    const FileCalls calls = StopCountingFileCalls();
    if (!c.stored) {
      EXPECT_EQ(calls.Writes, 0);
    }
    EXPECT_FALSE(ScriptRanOut());
    EXPECT_EQ(KeysLeft(), 0);
    auto pairs = TwoPairs();
    if (c.stored) pairs.push_back({"hundo", "Hund", "1", "1"});
    EXPECT_EQ(ReadFileBytes(path), WordTableBytes(pairs));
    EXPECT_EQ(WordTotal, c.stored ? 3 : 2);
    EXPECT_EQ(LevelCounts[kDirectionGermanToEsperanto][1], counts_de[1] + c.stored);
    EXPECT_EQ(LevelCounts[kDirectionEsperantoToGerman][1], counts_ed[1] + c.stored);
    if (!c.finished) {
      // A new pass took the next pair.
      EXPECT_EQ(ScreenLine(1), std::string("Aldonu novan vorton (") + (c.stored ? "4" : "3") +
                                   ") plus traduko (D)=germ./(E)=esp.");
      EXPECT_EQ(ScreenLine(4), "(E) = x");
    }
    CloseTable(TheTable);
  }
}

TEST_F(AddWordsTest, OtherKeysLeaveTheQuestionStanding) {
  const std::string path = OpenWordTable(TwoPairs());
  const std::string before = ReadFileBytes(path);
  TypeKeys("hundo\rHund\rxY1\r\x1b ");
  TypeFunctionKey(36);  // Alt-J: its scan code is the letter J
  TypeKeys("F");
  AddWords();
  EXPECT_FALSE(ScriptRanOut());
  EXPECT_EQ(ScreenLine(13), kQuestion);
  EXPECT_EQ(ScreenLine(14), "");
  EXPECT_EQ(BellCount(), 0u);
  EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(AddWordsTest, WordsArePaddedPastEightyAndCutAt255) {
  struct Case {
    size_t typed;
    size_t stored;
  };
  const Case cases[] = {{0, 81}, {71, 89}, {72, 81}, {80, 89}, {250, 255}, {255, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE("typed length " + std::to_string(c.typed));
    const std::string word(c.typed, 'a');
    EXPECT_EQ(PaddedWord(word), word + std::string(c.stored - c.typed, ' '));
  }
}

TEST_F(AddWordsTest, StoredWordsFillTheirFieldsWhateverTheirLength) {
  // Fields as wide as a text may be, so that nothing of a word is cut.
  const std::vector<FieldSpec> fields = {{"F1", 'C', 255, 0}, {"F2", 'C', 100, 0}, {"F12", 'N', 1, 0}, {"F21", 'N', 1, 0}};
  for (const size_t length : {0, 71, 72, 80, 250}) {
    SCOPED_TRACE("typed length " + std::to_string(length));
    StartConsoleScript();
    const std::string path = ScratchDirectory() + "/larga.dbf";
    WriteFileBytes(path, BuildTableBytes(fields, {}));
    OpenTable(TheTable, path);
    CountLevels();
    const std::string esperanto(length, 'e');
    const std::string german = std::string(length, 'd').substr(0, 100);
    TypeKeys(esperanto + "\r" + german + "\rJ\r\rF");
    AddWords();
    EXPECT_EQ(ReadFileBytes(path), BuildTableBytes(fields, {{esperanto, german, "1", "1"}}));
    CloseTable(TheTable);
  }
}

TEST_F(AddWordsTest, FirstPairOfAnEmptyTableBecomesRecordOne) {
  const std::string path = OpenWordTable({});
  TypeKeys("hundo\rHund\rJ\r\rF");
  AddWords();
  EXPECT_EQ(ReadFileBytes(path), WordTableBytes({{"hundo", "Hund", "1", "1"}}));
  EXPECT_EQ(WordTotal, 1);
  EXPECT_EQ(LevelCounts[kDirectionGermanToEsperanto][1], 1);
  EXPECT_EQ(LevelCounts[kDirectionEsperantoToGerman][1], 1);
}

TEST_F(AddWordsTest, StoringLeavesEveryOtherRecordAsItWas) {
  const std::string path = OpenWordTable(TwoPairs());
  GoToRecord(TheTable, 1);  // a current record that is not the last
  TypeKeys("h\x84user\r^cambro\rJ");
  TypeKeys("lupo\rWolf\rJ\r\rF");
  AddWords();
  auto pairs = TwoPairs();
  pairs.push_back({"h\x84user", "^cambro", "1", "1"});
  pairs.push_back({"lupo", "Wolf", "1", "1"});
  EXPECT_EQ(ReadFileBytes(path), WordTableBytes(pairs));
  EXPECT_EQ(WordTotal, 4);
}

TEST_F(AddWordsTest, WiderLevelFieldsReadBackAsLevelOne) {
  const std::vector<FieldSpec> fields = {{"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'N', 3, 0}, {"F21", 'N', 4, 1}};
  const std::string path = ScratchDirectory() + "/larga.dbf";
  WriteFileBytes(path, BuildTableBytes(fields, {}));
  OpenTable(TheTable, path);
  CountLevels();
  TypeKeys("hundo\rHund\rJ\r\rF");
  AddWords();
  EXPECT_EQ(ReadFileBytes(path), BuildTableBytes(fields, {{"hundo", "Hund", "1", "1"}}));
  GoToRecord(TheTable, 1);
  EXPECT_EQ(ReadLevel(kDirectionGermanToEsperanto), 1);
  EXPECT_EQ(ReadLevel(kDirectionEsperantoToGerman), 1);
}

TEST_F(AddWordsTest, EndOfInputNeverStoresAPair) {
  for (const std::string keys : {"hun", "hundo\rHu", "hundo\rHund\r", "hundo\rHund\rx"}) {
    SCOPED_TRACE("typed: " + keys);
    StartConsoleScript();
    const std::string path = OpenWordTable(TwoPairs());
    const std::string before = ReadFileBytes(path);
    TypeKeys(keys);
    ExpectEndOfInput();
    AddWords();
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(WordTotal, 2);
    CloseTable(TheTable);
  }
}

TEST_F(AddWordsTest, FullTableStoresNothingAndSaysSoOnTheLastRow) {
  const std::string kFull = "ATENTU: la datenaro jam havas 65535 vortparojn; nenio plu estos aldonita.";
  struct Case {
    const char* Name;
    int Records;     // in the table before
    std::string Keys;
    int Stored;      // pairs that became records
    bool Warned;     // row 25 names the full table on the last pass
  };
  const Case cases[] = {
      {"one short of the limit, nothing added", kMaxWordRecords - 1, "\r\rF", 0, false},
      {"the last pair fills the table", kMaxWordRecords - 1, "nova\rneu\rJ\r\rF", 1, true},
      {"a full table", kMaxWordRecords, "nova\rneu\rJalia\randers\rJ\r\rF", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartConsoleScript();
    const std::string path = ScratchDirectory() + "/plena.dbf";
    const std::string before = FirstRecordsOf(FullWordTableBytes(), c.Records);
    WriteFileBytes(path, before);
    OpenTable(TheTable, path);
    CountLevels();
    const auto counts = CountsOf(kDirectionEsperantoToGerman);
    TypeKeys(c.Keys);
    AddWords();
    EXPECT_FALSE(ScriptRanOut());
    EXPECT_EQ(KeysLeft(), 0);
    EXPECT_EQ(ScreenLine(1), "Aldonu novan vorton (" + std::to_string(c.Records + c.Stored + 1) +
                                 ") plus traduko (D)=germ./(E)=esp.");
    EXPECT_EQ(ScreenLine(13), kQuestion);
    EXPECT_EQ(ScreenLine(25), c.Warned ? kFull : "");
    if (c.Warned) {
      EXPECT_EQ(RowColours(25).substr(0, kFull.size()), std::string(kFull.size(), 'r'));
    }
    EXPECT_EQ(WordTotal, c.Records + c.Stored);
    EXPECT_EQ(LevelCounts[kDirectionEsperantoToGerman][1], counts[1] + c.Stored);
    CloseTable(TheTable);
    const std::string after = ReadFileBytes(path);
    if (c.Stored == 0) {
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(after.substr(4, 4), std::string("\xFF\xFF\x00\x00", 4));
    EXPECT_EQ(after.substr(kHeaderLength + (kMaxWordRecords - 1) * kRecordLength),
              " nova" + std::string(36, ' ') + "neu" + std::string(37, ' ') + "11\x1A");
  }
}

}  // namespace

namespace {

// The keys that the terminal's bytes give, as the key decoder hands them on.
std::string KeysOfTerminalBytes(std::string_view bytes) {
  KeyDecoder decoder;
  ResetKeyDecoder(decoder);
  std::vector<uint8_t> keys;
  DecodeKeyBytes(decoder, bytes, keys);
  FinishPendingKey(decoder, keys);
  return std::string(keys.begin(), keys.end());
}

TEST_F(AddWordsTest, TypedWordsNeverHoldControlBytes) {
  // Every glyph that the code page shows for a control byte, and the raw
  // control keys that are no editing key (not Backspace, Enter, Esc, Ctrl-C).
  std::string glyphs;
  for (int byte = 1; byte < 32; ++byte) AppendUtf8(glyphs, kCp437Glyphs[byte]);
  AppendUtf8(glyphs, kCp437Glyphs[127]);
  std::string raw;
  for (int byte = 1; byte < 32; ++byte) {
    if (byte != 3 && byte != 8 && byte != 10 && byte != 13 && byte != 27) raw += static_cast<char>(byte);
  }
  const std::string path = OpenWordTable({});
  TypeKeys(KeysOfTerminalBytes("Note" + glyphs + raw + " viel\rGlocke" + glyphs + "\rJ\r\rF"));
  AddWords();
  EXPECT_FALSE(ScriptRanOut());
  EXPECT_EQ(ReadFileBytes(path), WordTableBytes({{"Note viel", "Glocke", "1", "1"}}));
}

}  // namespace
