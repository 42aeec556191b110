// The word pairs of a table: the level counts at their bounds, a stored
// pair's bytes in fields of every width, the record limit, a failed write
// while storing, and the walk over every record.
#include "pairs/word_pairs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/run_levels.h"
#include "shell/shell_state.h"
#include "tests/support/bench_table.h"
#include "tests/table/table_test_util.h"

namespace {

class WordPairsTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    for (auto& row : LevelCounts) {
      for (auto& cell : row) cell = 0;
    }
    WordTotal = 0;
  }
};

TEST_F(WordPairsTest, ShiftedCountsNeverGoBelowZeroNorWrapPast65535) {
  struct Case {
    uint16_t From, To;                  // the counts before
    uint16_t ExpectedFrom, ExpectedTo;  // and after one word moved
  };
  const Case cases[] = {
      {5, 7, 4, 8}, {0, 7, 0, 8}, {5, 65535, 4, 65535}, {0, 65535, 0, 65535}, {65535, 0, 65534, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.From) + " -> " + std::to_string(c.To));
    LevelCounts[kDirectionEsperantoToGerman][2] = c.From;
    LevelCounts[kDirectionEsperantoToGerman][3] = c.To;
    ShiftLevelCount(kDirectionEsperantoToGerman, 2, 3);
    EXPECT_EQ(LevelCounts[kDirectionEsperantoToGerman][2], c.ExpectedFrom);
    EXPECT_EQ(LevelCounts[kDirectionEsperantoToGerman][3], c.ExpectedTo);
    EXPECT_EQ(LevelCounts[kDirectionGermanToEsperanto][2], 0) << "the other direction";
  }
}

TEST_F(WordPairsTest, NewPairIsCountedOnItsLevelsAndHeldAt65535) {
  LevelCounts[kDirectionGermanToEsperanto][4] = 65535;
  LevelCounts[kDirectionEsperantoToGerman][0] = 9;
  WordTotal = 65534;
  CountNewPair({"x", "y", 4, 0});
  EXPECT_EQ(LevelCounts[kDirectionGermanToEsperanto][4], 65535);
  EXPECT_EQ(LevelCounts[kDirectionEsperantoToGerman][0], 10);
  EXPECT_EQ(WordTotal, 65535);
  CountNewPair({"x", "y", 4, 0});
  EXPECT_EQ(WordTotal, 65535);
}

TEST_F(WordPairsTest, StoredPairFillsEachFieldByItsWidth) {
  struct Case {
    const char* Name;
    std::vector<FieldSpec> Fields;
    NewWordPair Pair;
    std::vector<std::string> Record;  // the record expected, as BuildTableBytes pads it
  };
  const std::vector<FieldSpec> plain = WordTableFields(40);
  const std::string long_word(120, 'e');
  const Case cases[] = {
      {"the word table of the tool", plain, {"hundo", "der Hund", 3, 7}, {"hundo", "der Hund", "3", "7"}},
      {"blank words", plain, {"", "", 1, 1}, {"", "", "1", "1"}},
      {"words wider than 81 characters",
       {{"F1", 'C', 200, 0}, {"F2", 'C', 90, 0}, {"F12", 'N', 1, 0}, {"F21", 'N', 1, 0}},
       {long_word, "Wort", 0, 9},
       {long_word, "Wort", "0", "9"}},
      {"a word cut by its field",
       {{"F1", 'C', 5, 0}, {"F2", 'C', 5, 0}, {"F12", 'N', 1, 0}, {"F21", 'N', 1, 0}},
       {"elefanto", "Elefant", 2, 2},
       {"elefa", "Elefa", "2", "2"}},
      {"a cut before an Esperanto letter: never a lone \"^\"",
       {{"F1", 'C', 5, 0}, {"F2", 'C', 5, 0}, {"F12", 'N', 1, 0}, {"F21", 'N', 1, 0}},
       {"mia ^cevalo", "das Pferd", 1, 1},
       {"mia", "das P", "1", "1"}},
      {"a cut after a whole Esperanto letter",
       {{"F1", 'C', 6, 0}, {"F2", 'C', 5, 0}, {"F12", 'N', 1, 0}, {"F21", 'N', 1, 0}},
       {"mia ^cevalo", "Pferd", 1, 1},
       {"mia ^c", "Pferd", "1", "1"}},
      {"wider level fields right-aligned, decimals or not",
       {{"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'N', 3, 0}, {"F21", 'N', 4, 1}},
       {"kato", "Katze", 5, 6},
       {"kato", "Katze", "  5", "   6"}},
      {"a level field of character type",
       {{"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'C', 2, 0}, {"F21", 'N', 1, 0}},
       {"kato", "Katze", 5, 6},
       {"kato", "Katze", " 5", "6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenBytes(BuildTableBytes(c.Fields, {{"unu", "eins", "1", "1"}}));
    EXPECT_EQ(StoreWordPair(table_, c.Pair), StoreOutcome::kStored);
    EXPECT_EQ(TableStatus, 0);
    EXPECT_EQ(table_.RecordCount, 2);
    // The header's date is written only at closing: the file is the table
    // of both records byte for byte.
    EXPECT_EQ(FileNow(), BuildTableBytes(c.Fields, {{"unu", "eins", "1", "1"}, c.Record}));
    CloseTable(table_);
  }
}

// A UTF-8 table is cut before a whole letter too: never inside "ö".
TEST_F(WordPairsTest, WordOfAUtf8TableIsCutBeforeAWholeLetter) {
  const std::vector<FieldSpec> fields = {{"F1", 'C', 5, 0}, {"F2", 'C', 5, 0}, {"F12", 'N', 1, 0}, {"F21", 'N', 1, 0}};
  OpenBytes(BuildTableBytes(fields, {}));
  table_.WordCodePage = CodePage::kUtf8;
  EXPECT_EQ(StoreWordPair(table_, {"\xC4\x89" "evalo", "Gr\xC3\xB6\xC3\x9F" "e", 1, 1}), StoreOutcome::kStored);
  CloseTable(table_);
  constexpr size_t kFirstFieldAt = 32 + 4 * 32 + 1 + 1;  // after the header and the deletion flag
  EXPECT_EQ(FileNow().substr(kFirstFieldAt, 10), "\xC4\x89" "eva" "Gr\xC3\xB6 ");
}

TEST_F(WordPairsTest, TableWithoutALevelFieldStillStoresThePair) {
  const std::vector<FieldSpec> fields = {{"F1", 'C', 10, 0}, {"F2", 'C', 10, 0}, {"F12", 'N', 1, 0}};
  OpenBytes(BuildTableBytes(fields, {}));
  EXPECT_EQ(StoreWordPair(table_, {"kato", "Katze", 4, 4}), StoreOutcome::kStored);
  EXPECT_EQ(FileNow(), BuildTableBytes(fields, {{"kato", "Katze", "4"}}));
}

TEST_F(WordPairsTest, FullTableTakesNoPairAndIsNotWritten) {
  struct Case {
    int Records;       // in the table before
    int Stored;        // pairs of the three offered that are stored
  };
  const Case cases[] = {{kMaxWordRecords - 2, 2}, {kMaxWordRecords - 1, 1}, {kMaxWordRecords, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Records) + " records");
    OpenBytes(FirstRecordsOf(FullWordTableBytes(), c.Records));
    int stored = 0;
    for (int pair = 0; pair < 3; ++pair) {
      InstallFaults(FaultPlan{});
      const StoreOutcome outcome = StoreWordPair(table_, {"nova", "neu", 1, 1});
      ResetSeam();
      if (outcome == StoreOutcome::kStored) {
        ++stored;
        continue;
      }
      EXPECT_EQ(outcome, StoreOutcome::kTableFull);
      EXPECT_EQ(Faults.writes, 0) << "nothing written for a refused pair";
    }
    EXPECT_EQ(stored, c.Stored);
    EXPECT_EQ(table_.RecordCount, kMaxWordRecords);
    CloseTable(table_);
    const std::string file = FileNow();
    EXPECT_EQ(file.substr(4, 4), std::string("\xFF\xFF\x00\x00", 4)) << "the header counts 65535";
    EXPECT_EQ(file.size(), 161 + size_t{kMaxWordRecords} * 83 + 1);
    EXPECT_EQ(file.back(), '\x1A');
  }
}

TEST_F(WordPairsTest, BlockOfPairsHoldsTheBytesStoredFieldByField) {
  const std::vector<std::vector<FieldSpec>> layouts = {
      WordTableFields(40),
      {{"F1", 'C', 200, 0}, {"F2", 'C', 5, 0}, {"F12", 'C', 2, 0}, {"F21", 'N', 4, 1}},
      {{"NOTO", 'C', 3, 0}, {"F2", 'C', 9, 0}, {"F1", 'C', 7, 0}},
  };
  const NewWordPair pairs[] = {{"elefanto", "Elefant", 2, 7}, {"", "", 0, 9}, {"kato", "Katze", 5, 6, true}};
  for (size_t i = 0; i < layouts.size(); ++i) {
    SCOPED_TRACE(i);
    OpenBytes(BuildTableBytes(layouts[i], {{"unu", "eins", "1", "1"}}));
    for (const NewWordPair& pair : pairs) ASSERT_EQ(StoreWordPair(table_, pair), StoreOutcome::kStored);
    CloseTable(table_);
    const std::string field_by_field = FileNow();
    OpenBytes(BuildTableBytes(layouts[i], {{"unu", "eins", "1", "1"}}));
    WordPairBlock block;
    for (const NewWordPair& pair : pairs) ASSERT_EQ(AddWordPairToBlock(table_, pair, block), StoreOutcome::kStored);
    int32_t appended = 0;
    EXPECT_EQ(AppendWordPairs(table_, block, appended), 0);
    EXPECT_EQ(appended, 3);
    EXPECT_EQ(block.Count, 0) << "the block is emptied";
    CloseTable(table_);
    EXPECT_EQ(FileNow(), field_by_field);
  }
}

TEST_F(WordPairsTest, BlockTakesNoPairBeyondTheRecordLimit) {
  OpenBytes(FirstRecordsOf(FullWordTableBytes(), kMaxWordRecords - 2));
  WordPairBlock block;
  EXPECT_EQ(AddWordPairToBlock(table_, {"unu", "eins", 1, 1}, block), StoreOutcome::kStored);
  EXPECT_EQ(AddWordPairToBlock(table_, {"du", "zwei", 1, 1}, block), StoreOutcome::kStored);
  EXPECT_EQ(AddWordPairToBlock(table_, {"tri", "drei", 1, 1}, block), StoreOutcome::kTableFull);
  EXPECT_EQ(block.Count, 2);
  int32_t appended = 0;
  EXPECT_EQ(AppendWordPairs(table_, block, appended), 0);
  EXPECT_EQ(appended, 2);
  EXPECT_EQ(AddWordPairToBlock(table_, {"tri", "drei", 1, 1}, block), StoreOutcome::kTableFull);
  EXPECT_EQ(table_.RecordCount, kMaxWordRecords);
}

TEST_F(WordPairsTest, FailedWriteTakesTheNewRecordBack) {
  struct Case {
    const char* Name;
    int FailingWrite;  // of three: the record but its first byte, with the marker behind it;
                       // the header count; the record's first byte over the old marker
  };
  const Case cases[] = {{"record", 1}, {"header count", 2}, {"first byte over the old marker", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenPairs({{"unu", "eins", "1", "2"}});
    FaultPlan plan;
    plan.fail_write = c.FailingWrite;
    InstallFaults(plan);
    EXPECT_EQ(StoreWordPair(table_, {"du", "zwei", 1, 1}), StoreOutcome::kWriteFailed);
    EXPECT_EQ(TableStatus, EIO);
    RemoveFaults();
    EXPECT_EQ(table_.RecordCount, 1);
    CloseTable(table_);
    const std::string file = FileNow();
    EXPECT_EQ(file[4], 1) << "the header counts the record before";
    EXPECT_EQ(file.substr(0, 161 + 83), original_.substr(0, 161 + 83).replace(1, 3, "\x65\x03\x05"));
    EXPECT_EQ(file[161 + 83], '\x1A') << "the marker behind the last whole record";
  }
}

// Writes after the first `WritesLanding` pretend to succeed without
// reaching the file: what a run killed after that many writes leaves.
int WritesLanding = 0;
int WritesSeen = 0;

// A pair stored by the trainer and the run killed after any of its writes:
// the next run finds the pair whole and counted, or the table as it was
// (killed between the pair's deletion flag and its count, with the pair
// whole behind it, uncounted, which check names and repair counts); never
// a counted pair of blanks, never a counted pair whose flag is the marker.
TEST_F(WordPairsTest, PairKilledAfterAnyWriteIsCountedWholeOrNotAtAll) {
  const std::string with_pair = WordTableBytes({{"unu", "eins", "1", "2"}, {"du", "zwei", "1", "1"}});
  for (int landing = 0; landing <= 6; ++landing) {
    SCOPED_TRACE(landing);
    OpenPairs({{"unu", "eins", "1", "2"}});
    WritesLanding = landing;
    WritesSeen = 0;
    FileOps.WriteAt = [](int file, const void* buffer, size_t count, off_t position) -> ssize_t {
      if (++WritesSeen > WritesLanding) return static_cast<ssize_t>(count);
      return kPosixFileOps.WriteAt(file, buffer, count, position);
    };
    StoreWordPair(table_, {"du", "zwei", 1, 1});
    CloseTable(table_);  // its header write does not land either: the run was killed
    ResetSeam();
    // The date (bytes 1 to 3) is the close's.
    const std::string file = FileNow();
    if (file[4] == 1) {
      EXPECT_EQ(file.substr(4, 161 + 83 - 4), original_.substr(4, 161 + 83 - 4));
      if (file[161 + 83] == ' ') {
        EXPECT_EQ(file.substr(161 + 83, 84), with_pair.substr(161 + 83, 84)) << "the pair whole, uncounted";
      } else {
        EXPECT_EQ(file[161 + 83], '\x1A') << "the marker behind the record counted";
      }
    } else {
      ASSERT_GE(file.size(), with_pair.size() - 1);
      EXPECT_EQ(file.substr(4, with_pair.size() - 5), with_pair.substr(4, with_pair.size() - 5)) << "the pair whole";
    }
  }
}

TEST_F(WordPairsTest, WalkVisitsEveryRecordInOrderWithOneReadEach) {
  OpenPairs({{"unu", "eins", "1", "1"}, {"du", "zwei", "2", "2"}, {"tri", "drei", "3", "3"}});
  struct Case {
    int StopAfter;  // the visit that returns false; 0 for none
    std::vector<int> Visited;
    bool AtEnd;     // EndOfTable afterwards
  };
  const Case cases[] = {{0, {1, 2, 3}, true}, {1, {1}, false}, {3, {1, 2, 3}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stop after " + std::to_string(c.StopAfter));
    InstallFaults(FaultPlan{});
    std::vector<int> visited;
    std::string words;
    ForEachRecord(table_, [&](int32_t record) {
      visited.push_back(record);
      words += GetText(table_, kEsperantoField).substr(0, 3);
      return record != c.StopAfter;
    });
    ResetSeam();
    EXPECT_EQ(visited, c.Visited);
    EXPECT_EQ(words, std::string("unudu tri").substr(0, 3 * c.Visited.size()));
    EXPECT_EQ(Faults.reads, static_cast<int>(c.Visited.size()));
    EXPECT_EQ(EndOfTable, c.AtEnd);
  }
}

TEST_F(WordPairsTest, WalkOverAnEmptyTableVisitsNothing) {
  OpenPairs({});
  EndOfTable = false;
  int visits = 0;
  ForEachRecord(table_, [&](int32_t) { return ++visits > 0; });
  EXPECT_EQ(visits, 0);
  EXPECT_TRUE(EndOfTable);
}

}  // namespace
