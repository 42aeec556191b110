/*
 * Drives AddWords from a scripted keyboard and then looks at what it left on the screen, in the
 * table file and in the shared totals. A test starts a console script, opens a table as TheTable,
 * queues the keys and calls AddWords, which runs until F, the end of input or a full table ends
 * it. Keys have to be queued before the call, since nothing can be typed while it runs. Expected
 * files are built byte by byte from the pairs, so a stray change to another record or to the
 * header shows as well.
 */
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

// Neither pair stands at level 1 in either direction, the level a new pair starts with, so a pair
// added by a test can be told from these.
std::vector<WordPair> TwoPairs() { return {{"kato", "Katze", "3", "4"}, {"muso", "Maus", "0", "2"}}; }

class AddWordsTest : public ::testing::Test {
 protected:
  void SetUp() override { StartConsoleScript(); }
  // Runs after a failed assertion too, so that no open table or running count reaches the next
  // test. Both calls also come after tests that have already stopped the count or closed the table
  // themselves.
  void TearDown() override {
    StopCountingFileCalls();
    CloseTable(TheTable);
  }
};

TEST_F(AddWordsTest, PassShowsTheHeaderTheWordsAndTheQuestionOnTheirRows) {
  OpenWordTable(TwoPairs());
  TypeKeys("hundo\rHund\rF");
  AddWords();
  // Element 0 is row 1. The words are typed on rows 4 and 5 and repeated on rows 9 and 10 above
  // the question. The number in the heading is that of the record to come: two pairs are there, so
  // 3. F leaves the screen standing, which is why it can be read after the return.
  const std::string expected[] = {
      "Aldonu novan vorton (3) plus traduko (D)=germ./(E)=esp.", "", "", "(E) = hundo", "(D) = Hund", "", "", "",
      "(E) = hundo", "(D) = Hund", "", "", kQuestion, "",
  };
  for (int row = 1; row <= 14; ++row) EXPECT_EQ(ScreenLine(row), expected[row - 1]) << "row " << row;
  // The cursor waits right behind the question: 26 characters, so column 27.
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
    // Each key starts from a fresh script and table; otherwise keys, screen text or the pair
    // stored in the round before would carry over.
    StartConsoleScript();
    const std::string path = OpenWordTable(TwoPairs());
    const auto counts_de = CountsOf(kDirectionGermanToEsperanto);
    const auto counts_ed = CountsOf(kDirectionEsperantoToGerman);
    TakePictureAtEachWait();
    TypeKeys("hundo\rHund\r" + c.key);
    // After J or N the next pair is asked for, so the script needs one more, ended by F. After F
    // nothing is added, and the check that no keys are left and none were missing shows that
    // AddWords returned at the expected pair.
    if (!c.finished) TypeKeys("x\ry\rF");
    StartCountingFileCalls();
    AddWords();
    const FileCalls calls = StopCountingFileCalls();
    if (!c.stored) {
      // Stricter than comparing bytes: a refused pair may not even cause a write that puts back
      // the same content.
      EXPECT_EQ(calls.Writes, 0);
    }
    EXPECT_FALSE(ScriptRanOut());
    EXPECT_EQ(KeysLeft(), 0);
    auto pairs = TwoPairs();
    if (c.stored) pairs.push_back({"hundo", "Hund", "1", "1"});
    EXPECT_EQ(ReadFileBytes(path), WordTableBytes(pairs));
    EXPECT_EQ(WordTotal, c.stored ? 3 : 2);
    // `stored` adds 1 or 0. The counts in memory have to follow the file, in both directions.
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
  // None of these keys may be taken as an answer, echoed behind the question or answered with a
  // bell; Enter has no default. Only the F at the end gets AddWords out.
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
  // The lengths fit blanks added nine at a time, at least once, until the word is longer than 80,
  // then a cut at 255. So 71 becomes 80, which is not yet enough, and then 89, while 72 reaches 81
  // at once; 250 would become 259 and ends at 255.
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
  // The lengths lie around the points where the padding changes, and none of that padding may show
  // in the file beyond the field's own blanks. Length 0 is stored as well: J decides, even for a
  // pair of empty words.
  for (const size_t length : {0, 71, 72, 80, 250}) {
    SCOPED_TRACE("typed length " + std::to_string(length));
    StartConsoleScript();
    const std::string path = ScratchDirectory() + "/larga.dbf";
    WriteFileBytes(path, BuildTableBytes(fields, {}));
    OpenTable(TheTable, path);
    // A table opened by hand needs its levels counted before AddWords, so that the shared counts
    // belong to this table and not to the one before.
    CountLevels();
    const std::string esperanto(length, 'e');
    const std::string german = std::string(length, 'd').substr(0, 100);
    // After J comes an empty pair refused with F, the shortest way out once something has been
    // stored.
    TypeKeys(esperanto + "\r" + german + "\rJ\r\rF");
    AddWords();
    EXPECT_EQ(ReadFileBytes(path), BuildTableBytes(fields, {{esperanto, german, "1", "1"}}));
    CloseTable(TheTable);
  }
}

TEST_F(AddWordsTest, FirstPairOfAnEmptyTableBecomesRecordOne) {
  // With no record to start from, the new pair must become record 1, and both level counts rise
  // from nothing to 1.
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
  // The new pair has to go to the end wherever the table stands; written at the current record, it
  // would replace the first pair.
  GoToRecord(TheTable, 1);  // a current record that is not the last
  // The byte 0x84 and the "^" have to reach the file as typed, without any conversion.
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
  // The level fields are three and four characters wide here, the second with a decimal place, so
  // the single digit written does not fill them and must still be read as 1.
  const std::vector<FieldSpec> fields = {{"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'N', 3, 0}, {"F21", 'N', 4, 1}};
  const std::string path = ScratchDirectory() + "/larga.dbf";
  WriteFileBytes(path, BuildTableBytes(fields, {}));
  OpenTable(TheTable, path);
  CountLevels();
  TypeKeys("hundo\rHund\rJ\r\rF");
  AddWords();
  EXPECT_EQ(ReadFileBytes(path), BuildTableBytes(fields, {{"hundo", "Hund", "1", "1"}}));
  // ReadLevel takes only a direction and reads the current record, so the new record has to be
  // made current first.
  GoToRecord(TheTable, 1);
  EXPECT_EQ(ReadLevel(kDirectionGermanToEsperanto), 1);
  EXPECT_EQ(ReadLevel(kDirectionEsperantoToGerman), 1);
}

TEST_F(AddWordsTest, EndOfInputNeverStoresAPair) {
  // The input ends within the first word, within the second, at the question, and after a key that
  // is no answer. In none of these may the end pass for a J.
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

// The main menu tells of a full table (menus_test); the add screen only
// gives way to it: it takes no pair on a full table and ends after the pair
// that fills it.
TEST_F(AddWordsTest, FullTableTakesNoPairAndTheLastPairEndsAdding) {
  struct Case {
    const char* Name;
    int Records;     // in the table before
    std::string Keys;
    int Stored;      // pairs that became records
    bool Drawn;      // the add screen was shown
  };
  // The keys are counted out exactly. In the second case nothing follows J, so asking for another
  // pair would run the script dry; in the third there are no keys, so AddWords has to return
  // before it reads or draws anything.
  const Case cases[] = {
      {"one short of the limit, nothing added", kMaxWordRecords - 1, "\r\rF", 0, true},
      {"the last pair fills the table and ends adding", kMaxWordRecords - 1, "nova\rneu\rJ", 1, true},
      {"a full table", kMaxWordRecords, "", 0, false},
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
    EXPECT_EQ(ScreenLine(1), c.Drawn ? "Aldonu novan vorton (" + std::to_string(kMaxWordRecords) +
                                           ") plus traduko (D)=germ./(E)=esp."
                                     : "");
    EXPECT_EQ(ScreenLine(25), "");
    // True exactly when the table is full afterwards, whether it was so from the start or the pair
    // just stored filled it.
    EXPECT_EQ(AddingRefused(), c.Records + c.Stored == kMaxWordRecords);
    EXPECT_EQ(WordTotal, c.Records + c.Stored);
    EXPECT_EQ(LevelCounts[kDirectionEsperantoToGerman][1], counts[1] + c.Stored);
    CloseTable(TheTable);
    // Read only after closing, when the table file is complete.
    const std::string after = ReadFileBytes(path);
    if (c.Stored == 0) {
      EXPECT_EQ(after, before);
      continue;
    }
    // The record count in the header, lowest byte first: FF FF 00 00 is 65,535.
    EXPECT_EQ(after.substr(4, 4), std::string("\xFF\xFF\x00\x00", 4));
    // The last record starts after the header and all records before it: a blank for "not
    // deleted", two words filled to 40 characters each, and both levels at 1. As substr runs to
    // the end of the file, this also shows that nothing follows the end mark 1A.
    EXPECT_EQ(after.substr(kHeaderLength + (kMaxWordRecords - 1) * kRecordLength),
              " nova" + std::string(36, ' ') + "neu" + std::string(37, ' ') + "11\x1A");
  }
}

// A word longer than its field is stored cut, as it always was; row 25 says
// so, and to how many characters, while "Korekte ?" waits. Trailing blanks
// are no part of a word. The rest of the screen is as for words that fit.
TEST_F(AddWordsTest, WordLongerThanItsFieldIsNamedOnTheLastRowBeforeTheQuestion) {
  const std::vector<FieldSpec> fields = {{"F1", 'C', 8, 0}, {"F2", 'C', 6, 0}, {"F12", 'N', 1, 0}, {"F21", 'N', 1, 0}};
  struct Case {
    const char* Name;
    std::string Esperanto;
    std::string German;
    std::string LastRow;
  };
  // The fields take 8 and 6 characters. "lokomoti" has exactly 8 and gives no notice; "lokomotivo"
  // has 10 and is named with the 8 that will be kept. "hundo" with six blanks is longer than the
  // field too, but loses only blanks.
  const Case cases[] = {
      {"both fit to the last character", "lokomoti", "Wagen ", ""},
      {"blanks beyond the field cut nothing", "hundo      ", "Hund     ", ""},
      {"Esperanto cut", "lokomotivo", "Lok", "ATENTU: la vorto (E) estos tran^cita al 8 signoj."},
      {"German cut", "^sipo", "das Schiff", "ATENTU: la vorto (D) estos tran^cita al 6 signoj."},
      {"both cut", "lokomotivo", "die Lokomotive",
       "ATENTU: la vortoj (E) kaj (D) estos tran^citaj al 8 kaj 6 signoj."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartConsoleScript();
    const std::string path = ScratchDirectory() + "/mallarga.dbf";
    WriteFileBytes(path, BuildTableBytes(fields, {}));
    OpenTable(TheTable, path);
    CountLevels();
    TypeKeys(c.Esperanto + "\r" + c.German + "\r");
    // The first run stops at the question, so the screen is seen as the learner sees it while
    // deciding. Nothing is stored, and the second run below can use the same open table to answer
    // J.
    ExpectEndOfInput();  // at the question
    AddWords();
    EXPECT_EQ(ScreenLine(13), kQuestion);
    // A screen line is compared without its trailing blanks, so those typed after the word are
    // taken off here too.
    EXPECT_EQ(ScreenLine(10), "(D) = " + c.German.substr(0, c.German.find_last_not_of(' ') + 1));
    EXPECT_EQ(ScreenLine(25), c.LastRow);
    EXPECT_EQ(RowColours(25).substr(0, c.LastRow.size()), std::string(c.LastRow.size(), 'r'));
    // Writing on row 25 must not leave the cursor there; it belongs behind the question.
    EXPECT_EQ(CursorRow(), 13);
    StartConsoleScript();
    TypeKeys(c.Esperanto + "\r" + c.German + "\rJ\r\rF");
    AddWords();
    // Filled with blanks first and then cut, so a short word and a long one both come out at
    // exactly the field's width.
    const std::string esperanto = (c.Esperanto + std::string(8, ' ')).substr(0, 8);
    const std::string german = (c.German + std::string(6, ' ')).substr(0, 6);
    CloseTable(TheTable);
    // From byte 4 on: the header's date is today's.
    EXPECT_EQ(ReadFileBytes(path).substr(4), BuildTableBytes(fields, {{esperanto, german, "1", "1"}}).substr(4));
  }
}

// A cut that would fall between the "^" and the letter of a "^c" comes
// before the whole letter: never a lone "^" at the field's end.
TEST_F(AddWordsTest, WordIsCutBeforeAWholeEsperantoLetter) {
  const std::vector<FieldSpec> fields = {{"F1", 'C', 8, 0}, {"F2", 'C', 6, 0}, {"F12", 'N', 1, 0}, {"F21", 'N', 1, 0}};
  StartConsoleScript();
  const std::string path = ScratchDirectory() + "/mallarga.dbf";
  WriteFileBytes(path, BuildTableBytes(fields, {}));
  OpenTable(TheTable, path);
  CountLevels();
  // In "mia kar^cevo" the "^" is the eighth character and the "c" the ninth. A plain cut at 8
  // would keep the "^" alone, so only 7 characters stay, the notice says 7, and a blank fills the
  // eighth place.
  TypeKeys("mia kar^cevo\rmein\r");
  ExpectEndOfInput();  // at the question
  AddWords();
  EXPECT_EQ(ScreenLine(25), "ATENTU: la vorto (E) estos tran^cita al 7 signoj.");
  StartConsoleScript();
  TypeKeys("mia kar^cevo\rmein\rJ\r\rF");
  AddWords();
  CloseTable(TheTable);
  EXPECT_EQ(ReadFileBytes(path).substr(4), BuildTableBytes(fields, {{"mia kar ", "mein  ", "1", "1"}}).substr(4));
}

// A pair the table holds already, both words as the record would keep
// them, is named on row 25 before "Korekte ?", with the number of its first
// record; the learner still decides. A pair that differs in a word, or in
// the case of a letter, is no copy; a record flagged deleted is one, as
// the trainer reads it like any other.
TEST_F(AddWordsTest, PairTheTableHoldsIsNamedOnTheLastRowBeforeTheQuestion) {
  const std::vector<FieldSpec> fields = {{"F1", 'C', 8, 0}, {"F2", 'C', 6, 0}, {"F12", 'N', 1, 0}, {"F21", 'N', 1, 0}};
  // Records 2 and 3 hold the same words at different levels: levels do not count in the
  // comparison, and the lower number is the one named. "lokomoti" fills its field, so a typed
  // "lokomotivo" matches it once cut.
  const std::vector<std::vector<std::string>> records = {
      {"hundo", "Hund", "3", "1"}, {"kato", "Katze", "1", "2"}, {"kato", "Katze", "5", "5"},
      {"lokomoti", "Lok", "1", "1"}, {"muso", "Maus", "1", "1"}};
  struct Case {
    const char* Name;
    std::string Esperanto;
    std::string German;
    std::string LastRow;
  };
  const Case cases[] = {
      {"the first of two copies", "kato", "Katze", "ATENTU: la datenaro jam havas ^ci tiun vortparon (n-ro 2)."},
      {"the first record", "hundo", "Hund", "ATENTU: la datenaro jam havas ^ci tiun vortparon (n-ro 1)."},
      {"trailing blanks are no part of a word", "hundo  ", "Hund ",
       "ATENTU: la datenaro jam havas ^ci tiun vortparon (n-ro 1)."},
      {"as the field would cut it", "lokomotivo", "Lok", "ATENTU: la datenaro jam havas ^ci tiun vortparon (n-ro 4)."},
      {"flagged deleted", "muso", "Maus", "ATENTU: la datenaro jam havas ^ci tiun vortparon (n-ro 5)."},
      {"another German word", "hundo", "Hunde", ""},
      {"another Esperanto word", "hundino", "Hund", ""},
      {"another case", "Hundo", "Hund", ""},
      {"the words swapped", "Hund", "hundo", ""},
  };
  const std::string path = ScratchDirectory() + "/paroj.dbf";
  // The 5 flags the fifth record, "muso", as deleted.
  const std::string before = BuildTableBytes(fields, records, true, {5});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StartConsoleScript();
    WriteFileBytes(path, before);
    OpenTable(TheTable, path);
    CountLevels();
    TypeKeys(c.Esperanto + "\r" + c.German + "\r");
    ExpectEndOfInput();  // at the question
    AddWords();
    EXPECT_EQ(ScreenLine(13), kQuestion);
    EXPECT_EQ(ScreenLine(25), c.LastRow);
    EXPECT_EQ(RowColours(25).substr(0, c.LastRow.size()), std::string(c.LastRow.size(), 'r'));
    EXPECT_EQ(CursorRow(), 13);
    EXPECT_EQ(CursorColumn(), static_cast<int>(kQuestion.size()) + 1);
    // The search through the records must leave no table error behind and, as the comparison of
    // the file shows, write nothing.
    EXPECT_EQ(TableStatus, 0);
    CloseTable(TheTable);
    EXPECT_EQ(ReadFileBytes(path), before);
  }
  // J stores the copy all the same: the notice tells, the learner decides.
  StartConsoleScript();
  WriteFileBytes(path, before);
  OpenTable(TheTable, path);
  CountLevels();
  TypeKeys("kato\rKatze\rJ\r\rF");
  AddWords();
  // Five records and the copy make six.
  EXPECT_EQ(TheTable.RecordCount, 6);
  CloseTable(TheTable);
}

}  // namespace
