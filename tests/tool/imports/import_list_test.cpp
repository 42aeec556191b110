// Appending word lists to an open table, and what a failed write leaves.
#include "tool/imports/import_list.h"

#include <gtest/gtest.h>


#include "pairs/word_pairs.h"
#include "tests/support/bench_table.h"
#include "tests/table/table_test_util.h"
#include "tool/imports/pair_blocks.h"
#include "tool/tables/check_table.h"
#include "tool/access/table_writer.h"

namespace {

constexpr size_t kHeaderLength = 161;
constexpr size_t kRecordLength = 83;  // flag, F1 40, F2 40, F12 1, F21 1

class ImportListTest : public TableTest {
 protected:
  void OpenNewTable() { OpenBytes(EmptyWordTableBytes(40, {2001, 3, 5})); }

  ImportTally Import(const std::string& list, int start_level = 1) {
    OwnedFile in = OpenListBytes(list);
    ListOptions options;
    options.StartLevel = start_level;
    ImportTally tally;
    ImportWordList(in.Descriptor, "listo.csv", table_, options, reports_, tally);
    return tally;
  }

  // The record k of the file as it stands, without its deletion flag.
  std::string RecordInFile(int k) {
    return FileNow().substr(kHeaderLength + (k - 1) * kRecordLength + 1, kRecordLength - 1);
  }

  std::vector<TableProblem> ProblemsNow() {
    ReadOnlyTable reader;
    EXPECT_TRUE(OpenReadOnlyTable(reader, path_));
    std::vector<TableProblem> problems = FindLayoutProblems(reader);
    CloseReadOnlyTable(reader);
    return problems;
  }

  ListReports reports_;
};

std::string AllProblems(const std::vector<TableProblem>& problems) {
  std::string texts;
  for (const TableProblem& problem : problems) texts += problem.Text + "\n";
  return texts;
}

std::string Field(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

TEST_F(ImportListTest, StoresTheFittingPairsAndReportsTheOthersByLine) {
  OpenNewTable();
  const ImportTally tally = Import(
      "\xEF\xBB\xBF" "Esperanto,Deutsch\r\n"
      "hundo,der Hund\r\n"
      "\r\n"
      "ĉevalo,\"das Pferd, der Gaul\",3,\r\n"
      "борщ,der Borschtsch\r\n"
      "kato,\r\n"
      "knabino,das Mädchen,0,9\r\n");
  EXPECT_EQ(tally.Stored, 3);
  EXPECT_EQ(tally.Rejected, 2);
  EXPECT_EQ(tally.Failure, "");
  EXPECT_EQ(reports_.Text,
            "listo.csv:5: the Esperanto word \"борщ\": \"б\" (U+0431) has no code page 437 form; not stored\n"
            "listo.csv:6: the German word is empty; not stored\n");
  CloseTable(table_);
  EXPECT_EQ(TableStatus, 0);
  const std::string file = FileNow();
  EXPECT_EQ(file[4], 3) << "record count in the header";
  EXPECT_EQ(std::string(file, 1, 3), std::string("\x65\x03\x05", 3)) << "date of the update";
  EXPECT_EQ(file.size(), kHeaderLength + 3 * kRecordLength + 1);
  EXPECT_EQ(file.back(), '\x1A');
  EXPECT_EQ(RecordInFile(1), Field("hundo", 40) + Field("der Hund", 40) + "11");
  EXPECT_EQ(RecordInFile(2), Field("^cevalo", 40) + Field("das Pferd, der Gaul", 40) + "31");
  EXPECT_EQ(RecordInFile(3), Field("knabino", 40) + Field("das M\x84" "dchen", 40) + "09");
  EXPECT_EQ(AllProblems(ProblemsNow()), "");
}

TEST_F(ImportListTest, AppendsBehindTheRecordsThatAreThere) {
  OpenPairs({{"unu", "eins", "5", "6"}});
  EXPECT_EQ(Import("du\tzwei\n", 0).Stored, 1);
  CloseTable(table_);
  EXPECT_EQ(RecordInFile(1), Field("unu", 40) + Field("eins", 40) + "56");
  EXPECT_EQ(RecordInFile(2), Field("du", 40) + Field("zwei", 40) + "00");
  EXPECT_EQ(AllProblems(ProblemsNow()), "");
}

TEST_F(ImportListTest, NothingToStoreLeavesTheFileUntouched) {
  OpenNewTable();
  const ImportTally tally = Import("Esperanto;Deutsch\n\n;;\nx\n");
  EXPECT_EQ(tally.Stored, 0);
  EXPECT_EQ(tally.Rejected, 1);
  CloseTable(table_);
  EXPECT_EQ(FileNow(), original_);
}

struct FailedWriteCase {
  const char* Name;     // which write fails
  int FailingWrite;     // its number: per block of pairs the records, the header's count, the block's first byte
  bool ShortTransfer;   // cut short (to half its bytes) instead of failing
  int Stored;           // the pairs that the table then holds
  int FailedLine;       // the line named as failed
};

// A list of kPairsPerBlock + 4 pairs: the first block, then a block of four.
const FailedWriteCase kFailedWrites[] = {
    {"records of the first block", 1, false, 0, 1},
    {"count of the first block", 2, false, 0, 1},
    {"first byte of the first block", 3, false, 0, 1},
    {"records of the second block", 4, false, kPairsPerBlock, kPairsPerBlock + 1},
    {"records of the second block cut after two pairs", 4, true, kPairsPerBlock + 2, kPairsPerBlock + 3},
    {"count of the second block", 5, false, kPairsPerBlock, kPairsPerBlock + 1},
    {"count of the second block cut short", 5, true, kPairsPerBlock, kPairsPerBlock + 1},
    {"first byte of the second block", 6, false, kPairsPerBlock, kPairsPerBlock + 1},
};

TEST_F(ImportListTest, FailedWriteKeepsTheTableSoundWithThePairsBefore) {
  std::string list;
  for (int n = 1; n <= kPairsPerBlock + 4; ++n) list += "vorto" + std::to_string(n) + ",Wort\n";
  for (const FailedWriteCase& c : kFailedWrites) {
    SCOPED_TRACE(c.Name);
    OpenNewTable();
    FaultPlan plan;
    plan.fail_write = c.FailingWrite;
    plan.short_transfer = c.ShortTransfer;
    InstallFaults(plan);
    const ImportTally tally = Import(list);
    ResetSeam();
    EXPECT_EQ(tally.Stored, c.Stored);
    EXPECT_NE(tally.Failure.find("writing line " + std::to_string(c.FailedLine) + " failed"), std::string::npos)
        << tally.Failure;
    CloseTable(table_);
    const std::string file = FileNow();
    EXPECT_EQ(static_cast<uint8_t>(file[4]) | static_cast<uint8_t>(file[5]) << 8, c.Stored);
    EXPECT_EQ(file[kHeaderLength + c.Stored * kRecordLength], '\x1A');
    if (c.Stored > 0) {
      const std::string last = "vorto" + std::to_string(c.Stored);
      EXPECT_EQ(RecordInFile(c.Stored), Field(last, 40) + Field("Wort", 40) + "11");
    }
    EXPECT_EQ(AllProblems(ProblemsNow()), "");
  }
}

TEST_F(ImportListTest, StoresUpToTheRecordLimitAndNamesTheFirstLineNotStored) {
  const std::string kMalformed =
      "listo.csv:5: malformed line: only one field; the Esperanto and the German word need a comma between them; "
      "not stored\n";
  struct Case {
    int Records;          // in the table before
    int Stored;           // pairs stored of the list's four
    const char* Report;   // what the import reports
  };
  const Case cases[] = {
      {kMaxWordRecords - 2, 2,
       "listo.csv:4: the table holds 65535 pairs, as many as the trainer can count; neither this pair nor any "
       "after it is stored\n"},
      {kMaxWordRecords, 0,
       "listo.csv:1: the table holds 65535 pairs, as many as the trainer can count; neither this pair nor any "
       "after it is stored\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Records) + " records");
    reports_.Text.clear();
    OpenBytes(FirstRecordsOf(FullWordTableBytes(), c.Records));
    // A blank line is nothing to store; a malformed one is reported before
    // anything is stored, and is not stored either.
    const ImportTally tally = Import("unu,eins\ndu,zwei\n\ntri,drei\nkvar\nkvin,f\u00fcnf\n");
    EXPECT_EQ(tally.Stored, c.Stored);
    EXPECT_EQ(tally.Rejected, 5 - c.Stored);
    EXPECT_EQ(tally.Failure, "");
    EXPECT_EQ(reports_.Text, kMalformed + c.Report);
    CloseTable(table_);
    const std::string file = FileNow();
    EXPECT_EQ(file.substr(4, 4), std::string("\xFF\xFF\x00\x00", 4)) << "the header counts 65535";
    EXPECT_EQ(file.size(), kHeaderLength + size_t{kMaxWordRecords} * kRecordLength + 1);
    if (c.Stored > 0) {
      EXPECT_EQ(RecordInFile(kMaxWordRecords), Field("du", 40) + Field("zwei", 40) + "11");
    }
    EXPECT_EQ(AllProblems(ProblemsNow()), "");
  }
}

TEST_F(ImportListTest, PairsGoInBlocksOfThreeWrites) {
  OpenNewTable();
  std::string list;
  for (int n = 1; n <= 2 * kPairsPerBlock + 1; ++n) list += "vorto" + std::to_string(n) + ",Wort\n";
  InstallFaults({});
  EXPECT_EQ(Import(list).Stored, 2 * kPairsPerBlock + 1);
  EXPECT_EQ(Faults.writes, 9) << "three blocks, each its records, its count and its first byte";
  ResetSeam();
}

// The records that an import writes in blocks are the bytes that the
// word-pair module stores field by field for the same pair, whatever the layout.
TEST_F(ImportListTest, BlockRecordsAreTheBytesOfPairsStoredFieldByField) {
  const std::vector<std::vector<FieldSpec>> layouts = {
      WordTableFields(40),
      {{"NOTO", 'C', 10, 0}, {"F21", 'N', 3, 0}, {"F2", 'C', 20, 0}, {"F1", 'C', 12, 0}, {"F12", 'N', 4, 1}},
      {{"F1", 'C', 7, 0}, {"F2", 'C', 9, 0}, {"F12", 'N', 2, 2}, {"F21", 'N', 1, 3}},
  };
  for (size_t i = 0; i < layouts.size(); ++i) {
    SCOPED_TRACE(i);
    OpenBytes(BuildTableBytes(layouts[i], {}));
    ASSERT_EQ(Import("ĉevalo,das Pferd,7,3\n").Stored, 1);
    CloseTable(table_);
    const std::string imported = FileNow();
    OpenBytes(BuildTableBytes(layouts[i], {}));
    ASSERT_EQ(StoreWordPair(table_, {"^cevalo", "das Pferd", 7, 3}), StoreOutcome::kStored);
    CloseTable(table_);
    EXPECT_EQ(imported, FileNow());
  }
}

}  // namespace

namespace {

// A table handle without F1 or F2 (a file put in place of the table after
// it was judged) stores nothing and indexes no field that is not there.
TEST_F(ImportListTest, ATableWithoutTheWordFieldsTakesNoPair) {
  for (const size_t name_at : {size_t{32}, size_t{64}}) {
    SCOPED_TRACE(name_at);
    std::string bytes = EmptyWordTableBytes(40, {2001, 3, 5});
    bytes[name_at] = 'G';
    WriteFailure = 0;
    OpenBytes(bytes);
    const ImportTally tally = Import("domo,Haus\n");
    EXPECT_EQ(tally.Stored, 0);
    EXPECT_NE(tally.ListRefusal.find("the table has no field F"), std::string::npos);
    CloseTable(table_);
    EXPECT_EQ(FileNow(), bytes);
  }
}

}  // namespace
