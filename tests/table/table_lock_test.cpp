// One run per table: the lock taken at opening, and the watch that stops
// writes into a table file removed or shortened while it is open.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "tests/table/table_test_util.h"

namespace {

const std::vector<WordPair> kThree = {
    {"domo", "Haus", "3", "4"}, {"arbo", "Baum", "1", "9"}, {"kato", "Katze", "2", "2"}};
// The word table's layout: header length and record length.
constexpr int kHeaderLength = 32 + 4 * 32 + 1;
constexpr int kRecordLength = 1 + 40 + 40 + 1 + 1;

TEST_F(TableTest, SecondOpeningOfAnOpenTableIsRefusedUntilTheFirstCloses) {
  OpenPairs(kThree);
  ASSERT_EQ(TableStatus, 0);
  WordTable second{};
  OpenTable(second, path_);
  EXPECT_EQ(TableStatus, kTableInUse);
  EXPECT_LT(second.TableFile, 0);
  EXPECT_EQ(second.FieldCount, 0);
  EXPECT_EQ(second.RecordCount, 0);
  EXPECT_NE(DescribeTableStatus(kTableInUse).find("in use by another nelvas run"), std::string::npos);
  // The refused opening leaves the first handle's lock and file alone.
  PutText(table_, "F12", "7");
  EXPECT_EQ(TableStatus, 0);
  CloseTable(table_);
  OpenTable(second, path_);
  EXPECT_EQ(TableStatus, 0);
  EXPECT_EQ(GetText(second, "F12"), "7");
  CloseTable(second);
  EXPECT_EQ(WriteFailure, 0);
}

// What another process finds while this one holds the table open, and
// after it closed it: 1 when its own lock attempt was refused.
int LockRefusedInChild(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    WordTable other{};
    OpenTable(other, path);
    _exit(TableStatus == kTableInUse ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TableTest, AnotherProcessCannotOpenTheTableWhileItIsOpen) {
  OpenPairs(kThree);
  ASSERT_EQ(TableStatus, 0);
  EXPECT_EQ(LockRefusedInChild(path_), 1);
  CloseTable(table_);
  EXPECT_EQ(LockRefusedInChild(path_), 0);
  EXPECT_EQ(FileNow(), original_);
}

TEST_F(TableTest, ALockHeldByAnotherProgramRefusesTheTable) {
  WriteFileBytes(directory_ + "/held.dbf", WordTableBytes(kThree));
  const int holder = open((directory_ + "/held.dbf").c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  OpenTable(table_, directory_ + "/held.dbf");
  EXPECT_EQ(TableStatus, kTableInUse);
  close(holder);
  OpenTable(table_, directory_ + "/held.dbf");
  EXPECT_EQ(TableStatus, 0);
}

// The table file changed under the open handle, and what the storage does next.
struct WatchCase {
  const char* what;
  std::function<void(const std::string& path)> damage;
  int16_t fault;  // what the next write reports, and WriteFailure keeps
};

void ShortenTo(const std::string& path, off_t size) { ASSERT_EQ(truncate(path.c_str(), size), 0); }

TEST_F(TableTest, ATableFileRemovedOrShortenedWhileOpenTakesNoMoreWrites) {
  const WatchCase cases[] = {
      {"removed", [](const std::string& path) { std::remove(path.c_str()); }, kTableRemoved},
      {"shortened to one record",
       [](const std::string& path) { ShortenTo(path, kHeaderLength + kRecordLength); }, kTableShortened},
      {"emptied", [](const std::string& path) { ShortenTo(path, 0); }, kTableShortened},
  };
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFailure = 0;
    OpenPairs(kThree);
    ASSERT_EQ(TableStatus, 0);
    c.damage(path_);
    const bool still_there = std::filesystem::exists(path_);
    const std::string left = still_there ? FileNow() : "";
    GoToRecord(table_, 3);
    PutText(table_, "F12", "9");
    EXPECT_EQ(TableStatus, c.fault);
    AppendRecord(table_);
    EXPECT_EQ(TableStatus, c.fault);
    CloseTable(table_);
    EXPECT_EQ(WriteFailure, c.fault);
    // Nothing reached what is left of the file: no gap of zero bytes, no
    // record behind it, no header claiming records it does not hold.
    if (still_there) {
      EXPECT_EQ(FileNow(), left);
    }
  }
}

// cp onto the open table writes over it in place: the same file under the
// same name, other pairs in its records. A level written into the record
// read before would change another pair, and the count written at closing
// would disagree with the records the file now holds.
TEST_F(TableTest, ATableFileWrittenOverInPlaceTakesNoMoreWrites) {
  const std::vector<WordPair> moved = {{"kato", "Katze", "2", "2"}, {"birdo", "Vogel", "3", "3"},
                                       {"muso", "Maus", "4", "4"}};
  std::vector<WordPair> more = moved;
  more.push_back({"bovo", "Kuh", "1", "1"});
  const struct {
    const char* what;
    std::vector<WordPair> written;  // the pairs cp brings
  } cases[] = {{"the records moved", moved}, {"a record more", more}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFailure = 0;
    OpenPairs(kThree);
    GoToRecord(table_, 3);  // the pair asked
    ASSERT_EQ(TableStatus, 0);
    const std::string written = WordTableBytes(c.written);
    const int file = open(path_.c_str(), O_WRONLY | O_TRUNC);  // as cp opens its target
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, written.data(), written.size()), static_cast<ssize_t>(written.size()));
    close(file);
    EXPECT_TRUE(CurrentRecordWrittenOver(table_));
    EXPECT_EQ(TableStatus, kTableWrittenOver);
    PutText(table_, "F21", "9");
    EXPECT_EQ(TableStatus, kTableWrittenOver);
    CloseTable(table_);
    EXPECT_EQ(WriteFailure, kTableWrittenOver);
    EXPECT_EQ(FileNow(), written) << "what cp wrote is left as it is, its header too";
  }
}

TEST_F(TableTest, FieldsWrittenOneAfterAnotherIntoOneRecordAreNoWritingOver) {
  OpenPairs(kThree);
  GoToRecord(table_, 2);
  PutText(table_, "F12", "7");
  PutText(table_, "F21", "8");
  PutText(table_, "F1", "nova");
  EXPECT_EQ(TableStatus, 0);
  EXPECT_FALSE(CurrentRecordWrittenOver(table_)) << "our own writes are in the buffer";
  GoToRecord(table_, 2);
  EXPECT_EQ(GetText(table_, "F1").substr(0, 4), "nova");
  CloseTable(table_);
  EXPECT_EQ(WriteFailure, 0);
}

TEST_F(TableTest, ReadingAShortenedTableWarnsBeforeAnyWrite) {
  OpenPairs(kThree);
  ShortenTo(path_, kHeaderLength + kRecordLength);
  GoToRecord(table_, 2);
  EXPECT_EQ(TableStatus, kTableShortened);
  EXPECT_EQ(WriteFailure, kTableShortened);
}

TEST_F(TableTest, TheTableKeepsTakingWritesAfterGrowingOrBeingRenamed) {
  OpenPairs(kThree);
  AppendRecord(table_);
  PutText(table_, "F1", "nova");
  EXPECT_EQ(TableStatus, 0);
  EXPECT_FALSE(CurrentRecordWrittenOver(table_)) << "our own writes are in the buffer";
  const std::string renamed = directory_ + "/renamed.dbf";
  ASSERT_EQ(std::rename(path_.c_str(), renamed.c_str()), 0);
  GoToRecord(table_, 1);
  PutText(table_, "F12", "8");
  EXPECT_EQ(TableStatus, 0);
  CloseTable(table_);
  EXPECT_EQ(WriteFailure, 0);
  path_ = renamed;
  OpenTable(table_, path_);
  EXPECT_EQ(table_.RecordCount, 4);
  EXPECT_EQ(GetText(table_, "F12"), "8");
  GoToRecord(table_, 4);
  EXPECT_EQ(GetText(table_, "F1").substr(0, 4), "nova");
}

}  // namespace
