// A table replaced under the run: the one look at the name, and what the
// run does with the file that replaced it, on scratch tables renamed over
// the run's own, with a file service that fails on cue.
#include "shell/table_replacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/shell_state.h"
#include "tests/support/seam_rig.h"
#include "tests/support/table_files.h"

// Found by the comparisons of the standard library, beside WordPair itself.
bool operator==(const WordPair& a, const WordPair& b) {
  return a.Esperanto == b.Esperanto && a.German == b.German && a.LevelDE == b.LevelDE && a.LevelED == b.LevelED;
}

namespace {

const std::vector<WordPair> kBase = {{"hundo", "Hund", "1", "1"}, {"kato", "Katze", "2", "2"}};
// The other machine raised kato in direction E->D and added a pair.
const std::vector<WordPair> kTheirs = {{"hundo", "Hund", "1", "1"}, {"kato", "Katze", "2", "5"},
                                       {"muso", "Maus", "1", "1"}};

// The pairs of a table file of WordTableFields(40), read from its bytes.
std::vector<WordPair> PairsIn(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  const auto number = [&](size_t at, size_t size) {
    size_t value = 0;
    for (size_t i = size; i-- > 0;) value = value * 256 + static_cast<uint8_t>(bytes[at + i]);
    return value;
  };
  const auto trimmed = [](std::string text) { return text.erase(text.find_last_not_of(' ') + 1); };
  std::vector<WordPair> pairs;
  const size_t header = number(8, 2), length = number(10, 2);
  for (size_t k = 0; k < number(4, 4); ++k) {
    const std::string record = bytes.substr(header + k * length, length);
    pairs.push_back({trimmed(record.substr(1, 40)), trimmed(record.substr(41, 40)), record.substr(81, 1),
                     record.substr(82, 1)});
  }
  return pairs;
}

// Renames a new table of `pairs` over `path`, as git or a sync program does.
void RenameOver(const std::string& path, const std::vector<WordPair>& pairs) {
  const std::string fresh = path + ".new";
  WriteFileBytes(fresh, WordTableBytes(pairs));
  ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
}

class TableReplacementTest : public ::testing::Test {
 protected:
  // Opens kBase as the run's table and watches it, as the start-up does.
  std::string StartRun() {
    const std::string path = OpenWordTable(kBase);
    WatchRunTable(path);
    return path;
  }
  void TearDown() override {
    RemoveFaults();
    if (TheTable.TableFile >= 0) CloseTable(TheTable);
    StopWatchingRunTable();
  }
};

TEST_F(TableReplacementTest, TheNameStillLeadingToTheRunsFileChangesNothing) {
  const std::string path = StartRun();
  const int file = TheTable.TableFile;
  InstallFaults({});
  EXPECT_FALSE(CarryOverReplacedTable());
  EXPECT_EQ(Faults.calls, 1) << "one look at the name, nothing more";
  EXPECT_EQ(TheTable.TableFile, file);
  EXPECT_FALSE(TableWasReplaced());
}

// What the run does with the file renamed over its own, and the answer it
// was about to write (hundo D->E to level 2).
struct ReplacementCase {
  const char* What;
  bool HeldByAnother;           // another open file holds the new table's lock
  FaultPlan Plan;               // the file services' faults meanwhile
  ReplacementOutcome Outcome;
  std::vector<WordPair> AtName;  // the table at the name afterwards
  std::vector<WordPair> InRun;   // the table the run goes on in
  bool Beside;                   // the run goes on in a file beside the name
};

// The merged table, written beside the new one, cannot be swapped into its place.
FaultPlan FirstExchangeFails() {
  FaultPlan plan;
  plan.fail_kind = FileCall::kExchange;
  plan.fail_call = 1;
  return plan;
}

const std::vector<WordPair> kMerged = {{"hundo", "Hund", "2", "1"}, {"kato", "Katze", "2", "5"},
                                       {"muso", "Maus", "1", "1"}};
const std::vector<WordPair> kOursAnswered = {{"hundo", "Hund", "2", "1"}, {"kato", "Katze", "2", "2"}};

const ReplacementCase kCases[] = {
    {"carried into the new table", false, {}, ReplacementOutcome::kCarriedIn, kMerged, kMerged, false},
    {"the new table held by another program: the run's table beside", true, {}, ReplacementOutcome::kWrittenBeside,
     kTheirs, kOursAnswered, true},
    {"the merged table not renamed into place: the run's table beside, theirs as it was", false, FirstExchangeFails(),
     ReplacementOutcome::kWrittenBeside, kTheirs, kOursAnswered, true},
};

TEST_F(TableReplacementTest, CarriesTheAnswerIntoTheNewTableOrBesideIt) {
  for (const ReplacementCase& c : kCases) {
    SCOPED_TRACE(c.What);
    const std::string path = StartRun();
    RenameOver(path, kTheirs);
    const int holder = c.HeldByAnother ? open(path.c_str(), O_RDONLY) : -1;
    if (holder >= 0) {
      ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    InstallFaults(c.Plan);
    GoToRecord(TheTable, 1);
    const UnwrittenChange answer{1, 1, 2};
    EXPECT_TRUE(CarryOverReplacedTable(&answer));
    RemoveFaults();
    if (holder >= 0) close(holder);
    EXPECT_EQ(LatestReplacement.Outcome, c.Outcome) << LatestReplacement.Reason;
    EXPECT_TRUE(TableWasReplaced());
    EXPECT_EQ(PairsIn(path), c.AtName);
    const std::string beside = path.substr(0, path.size() - 4) + "-1.dbf";
    EXPECT_EQ(RunFile.Path, c.Beside ? beside : path);
    EXPECT_EQ(PairsIn(RunFile.Path), c.InRun);
    EXPECT_EQ(LatestReplacement.BesidePath, c.Beside ? beside : "");
    EXPECT_EQ(RunFile.BesideReason.empty(), !c.Beside);
    // The levels are counted again from the table the run goes on in.
    EXPECT_EQ(WordTotal, c.InRun.size());
    EXPECT_EQ(LevelCounts[2][5], c.InRun == kMerged ? 1 : 0);
    CloseTable(TheTable);
    StopWatchingRunTable();
    ForgetReplacement();
  }
}

TEST_F(TableReplacementTest, NoFileToWriteTheRunsTableIntoIsToldAsAFailedWrite) {
  const std::string path = StartRun();
  RenameOver(path, kTheirs);
  FaultPlan plan;
  plan.fail_kind = FileCall::kCreate;
  plan.fail_call = 1;
  plan.stays_failed = true;  // neither the merged table nor the one beside can be made
  InstallFaults(plan);
  WriteFailure = 0;
  EXPECT_TRUE(CarryOverReplacedTable());
  RemoveFaults();
  EXPECT_EQ(LatestReplacement.Outcome, ReplacementOutcome::kNotWritten);
  EXPECT_EQ(WriteFailure, kTableRemoved) << "every menu and the end of the run say so";
  EXPECT_EQ(PairsIn(path), kTheirs);
  EXPECT_FALSE(std::filesystem::exists(path.substr(0, path.size() - 4) + "-1.dbf"));
  EXPECT_FALSE(CarryOverReplacedTable()) << "no second try on every key";
  WriteFailure = 0;
}

TEST_F(TableReplacementTest, APairAboutToBeAddedIsCarriedAmongOurs) {
  const std::string path = StartRun();
  RenameOver(path, kTheirs);
  const NewWordPair pair{"bovo", "Kuh", 1, 1};
  const UnwrittenChange added{0, 0, 0, &pair};
  EXPECT_TRUE(CarryOverReplacedTable(&added));
  EXPECT_EQ(LatestReplacement.Outcome, ReplacementOutcome::kCarriedIn);
  const std::vector<WordPair> merged = {{"hundo", "Hund", "1", "1"}, {"kato", "Katze", "2", "5"},
                                        {"bovo", "Kuh", "1", "1"}, {"muso", "Maus", "1", "1"}};
  EXPECT_EQ(PairsIn(path), merged);
  EXPECT_EQ(WordTotal, 4);
}

}  // namespace
