// Failing file services: every failure shows in TableStatus, writes leave
// their mark in WriteFailure, and the remaining steps still run.
#include <filesystem>
#include <thread>

#include "tests/table/table_test_util.h"

namespace {

// Makes chosen file calls of the table functions fail or stop short, then checks the handle, the
// file's bytes and the two status variables. Calls are numbered from InstallFaults on, so a plan
// goes in just before the step under test: ahead of the opening when that is tested, otherwise
// behind it. TableStatus tells of the latest call and returns to 0 with a later success, while
// WriteFailure keeps a lost write until it is cleared by hand.
const std::vector<WordPair> kTwo = {{"domo", "Haus", "3", "4"}, {"arbo", "Baum", "1", "9"}};

TEST_F(TableTest, FailedFieldWriteIsReportedAndStillMarksTheTableModified) {
  for (bool short_write : {false, true}) {
    SCOPED_TRACE(short_write ? "short write" : "failed write");
    // WriteFailure outlives the table, so without this the second pass would start with the ENOSPC
    // of the first.
    WriteFailure = 0;
    OpenPairs(kTwo);
    InstallFaults({.fail_write = 1, .error = ENOSPC, .short_transfer = short_write});
    PutText(table_, "F1", "kato");
    const int16_t code = short_write ? kShortWrite : ENOSPC;
    EXPECT_EQ(TableStatus, code);
    EXPECT_EQ(WriteFailure, code);
    EXPECT_TRUE(table_.Modified);
    // The buffer keeps what the file held when read, not what failed to land.
    EXPECT_EQ(GetText(table_, "F1").substr(0, 4), "domo");
    // Later successful writes do not clear the failure.
    PutText(table_, "F2", "Katze");
    EXPECT_EQ(TableStatus, 0);
    EXPECT_EQ(WriteFailure, code);
    CloseTable(table_);
  }
}

TEST_F(TableTest, FailedAppendIsNotCountedAndLeavesTheFileAsItWas) {
  for (bool short_write : {false, true}) {
    SCOPED_TRACE(short_write ? "short write" : "failed write");
    WriteFailure = 0;
    OpenPairs(kTwo);
    InstallFaults({.fail_write = 1, .error = ENOSPC, .short_transfer = short_write});
    AppendRecord(table_);
    const int16_t code = short_write ? kShortWrite : ENOSPC;
    EXPECT_EQ(TableStatus, code);
    EXPECT_EQ(WriteFailure, code);
    // The count stays at 2 while CurrentRecord moves to 3, one past the end; that gap is what
    // makes the PutText below answer kNoCurrentRecord instead of writing behind the marker.
    EXPECT_EQ(table_.RecordCount, 2);
    EXPECT_EQ(table_.CurrentRecord, 3) << "no current record to write the pair's fields into";
    EXPECT_TRUE(table_.Modified);
    // A short write leaves its bytes behind the marker, outside the table.
    EXPECT_EQ(FileNow().substr(0, original_.size()), original_) << "the end-of-file marker is back behind record 2";
    PutText(table_, "F1", "kato");
    EXPECT_EQ(TableStatus, kNoCurrentRecord);
    CloseTable(table_);
    // The length 4 is needed because the literal would otherwise end at its first zero byte; the
    // count is stored lowest byte first.
    EXPECT_EQ(FileNow().substr(4, 4), std::string("\x02\0\0\0", 4)) << "the header counts no record that is not there";
    EXPECT_EQ(FileNow().substr(32, original_.size() - 32), original_.substr(32));
  }
}

TEST_F(TableTest, FailedCountWriteAfterAnAppendIsReported) {
  OpenPairs(kTwo);
  // An append writes the record first and the count second, so here the record lands and only the
  // count fails: the file still says 2, the handle 3.
  InstallFaults({.fail_write = 2});
  AppendRecord(table_);
  EXPECT_EQ(TableStatus, EIO);
  EXPECT_EQ(WriteFailure, EIO);
  EXPECT_EQ(FileNow()[4], 2);
  CloseTable(table_);  // the close writes the count all the same
  EXPECT_EQ(TableStatus, 0);
  EXPECT_EQ(FileNow()[4], 3);
}

TEST_F(TableTest, FailedHeaderReadAtCloseWritesBackTheHeaderOfTheOpening) {
  std::string bytes = WordTableBytes(kTwo);
  bytes[20] = 'R';
  OpenBytes(bytes);
  PutText(table_, "F12", "8");
  std::string changed = FileNow();
  changed[21] = 'S';  // a reserved byte changed since the opening
  WriteFileBytes(path_, changed);
  // The next read is CloseTable fetching the header afresh; when it fails, the copy kept from the
  // opening is written instead, which has the R but not the later S.
  InstallFaults({.fail_read = 1});
  CloseTable(table_);
  EXPECT_EQ(TableStatus, EIO);
  EXPECT_LT(table_.TableFile, 0);
  EXPECT_EQ(Faults.closes, 1);
  const std::string now = FileNow();
  // The old copy still gets a new date: 0x65 is 101, years counted from 1900, so this is 5 March
  // 2001.
  EXPECT_EQ(now.substr(1, 3), std::string("\x65\x03\x05"));
  EXPECT_EQ(now[20], 'R');
  EXPECT_EQ(now[21], '\0') << "the header read at opening goes back";
  EXPECT_EQ(WriteFailure, 0) << "reading is no write";
}

// The handle holds its header bytes and its watch: one opened on one
// thread and closed on another writes back the header of its opening,
// not the zeroes of a header that thread never read, and still sees that
// its file was shortened.
TEST_F(TableTest, AHandleClosedOnAnotherThreadKeepsItsHeaderAndItsWatch) {
  std::string bytes = WordTableBytes(kTwo);
  bytes[20] = 'R';
  OpenBytes(bytes);
  PutText(table_, "F12", "8");
  InstallFaults({.fail_read = 1});
  std::thread([&] { CloseTable(table_); }).join();
  RemoveFaults();
  const std::string now = FileNow();
  EXPECT_EQ(now.substr(0, 1), bytes.substr(0, 1)) << "the version byte";
  EXPECT_EQ(now.substr(8, 4), bytes.substr(8, 4)) << "the header and record lengths";
  EXPECT_EQ(now[20], 'R');

  OpenBytes(WordTableBytes(kTwo));
  std::filesystem::resize_file(path_, 161 + 83);  // another program cut the second record off
  int16_t seen = 0;
  std::thread([&] {
    PutText(table_, "F12", "8");
    seen = TableStatus;
  }).join();
  EXPECT_EQ(seen, kTableShortened);
  CloseTable(table_);
}

TEST_F(TableTest, FailedStepsOfCloseStillCloseTheFile) {
  const struct {
    const char* what;
    FaultPlan plan;
    int16_t status;
    // Failed reads leave this at 0; a failed close counts here because the table was changed
    // before it.
    int16_t write_failure;
  } cases[] = {
      {"header read fails", {.fail_read = 1}, EIO, 0},
      {"header read short", {.fail_read = 1, .short_transfer = true}, kShortRead, 0},
      {"header write fails", {.fail_write = 1}, EIO, EIO},
      {"header write short", {.fail_write = 1, .short_transfer = true}, kShortWrite, kShortWrite},
      {"close fails", {.fail_close = 1}, EIO, EIO},
      {"write and close fail", {.fail_write = 1, .fail_close = 1, .error = EDQUOT}, EDQUOT, EDQUOT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFailure = 0;
    OpenPairs(kTwo);
    // Done before the faults are installed, so that write 1 of a plan is the header write of the
    // close and not this field.
    PutText(table_, "F12", "8");
    InstallFaults(c.plan);
    CloseTable(table_);
    EXPECT_EQ(TableStatus, c.status);
    EXPECT_EQ(WriteFailure, c.write_failure);
    EXPECT_EQ(Faults.closes, 1);
    EXPECT_LT(table_.TableFile, 0);
    EXPECT_TRUE(table_.RecordBuffer.empty());
  }
}

TEST_F(TableTest, FailedCloseOfATableOnlyReadIsNoWriteFailure) {
  OpenPairs(kTwo);
  InstallFaults({.fail_close = 1});
  CloseTable(table_);
  EXPECT_EQ(TableStatus, EIO);
  EXPECT_EQ(WriteFailure, 0);
  EXPECT_EQ(Faults.writes, 0);
}

// An opening reads the header, then the descriptors, then record 1, which is what the read numbers
// 1 to 3 pick. Failures of the first two leave no open table; the third leaves one that can still
// be used.
TEST_F(TableTest, FailedReadsWhileOpeningAreReportedAndTheOpeningGoesOn) {
  const struct {
    const char* what;
    FaultPlan plan;
    int16_t status;
    const char* f12;  // the text of F12 in record 2; nullptr: the table is not open
  } cases[] = {
      {"header read fails", {.fail_read = 1}, EIO, nullptr},
      // Fields that cannot be read are no fields to serve.
      {"descriptor read fails", {.fail_read = 2}, EIO, nullptr},
      {"descriptor read short", {.fail_read = 2, .short_transfer = true}, kNotATable, nullptr},
      {"first record read fails", {.fail_read = 3}, EIO, "1"},
      {"first record read short", {.fail_read = 3, .short_transfer = true}, kShortRead, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallFaults(c.plan);
    OpenBytes(WordTableBytes(kTwo));
    EXPECT_EQ(TableStatus, c.status);
    EXPECT_EQ(table_.TableFile >= 0, c.f12 != nullptr);
    if (c.f12 == nullptr) {
      EXPECT_EQ(Faults.closes, 1);
      continue;
    }
    EXPECT_EQ(table_.RecordCount, 2);
    GoToRecord(table_, 2);
    EXPECT_EQ(TableStatus, 0);
    EXPECT_EQ(GetText(table_, "F12"), c.f12);
    CloseTable(table_);
  }
}

// A move whose read fails or comes up short keeps no byte of the record
// before it in the window: what the read did not deliver is zero, and what
// it delivered is the file's.
TEST_F(TableTest, AMoveWhoseReadFailsKeepsNothingOfTheRecordBefore) {
  constexpr size_t kWindow = 83;
  const struct {
    const char* what;
    FaultPlan plan;
    int16_t status;
    size_t delivered;  // bytes the read brings
  } cases[] = {
      {"the read fails", {.fail_read = 1}, EIO, 0},
      {"the read comes up short", {.fail_read = 1, .short_transfer = true}, kShortRead, kWindow / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenPairs(kTwo);  // record 1 current
    const std::string file = FileNow();
    InstallFaults(c.plan);
    GoToRecord(table_, 2);
    RemoveFaults();
    EXPECT_EQ(TableStatus, c.status);
    EXPECT_EQ(table_.CurrentRecord, 2);
    const std::string window(table_.RecordBuffer.begin(), table_.RecordBuffer.begin() + kWindow);
    EXPECT_EQ(window, file.substr(161 + kWindow + 1, c.delivered) + std::string(kWindow - c.delivered, '\0'));
    CloseTable(table_);
  }
}

}  // namespace

namespace {

// A storage step whose first raw call of `Kind` a signal interrupts.
struct InterruptedCase {
  const char* Name;  // what the learner's step does
  FileCall Kind;     // the raw call that reports EINTR once
  void (*Step)(WordTable& table);  // the step, on a table of kTwo
};

const InterruptedCase kInterruptedCases[] = {
    {"a move reads its record", FileCall::kReadAt, [](WordTable& table) { GoToRecord(table, 2); }},
    {"a field write", FileCall::kWriteAt, [](WordTable& table) { PutText(table, "F1", "kato"); }},
    {"an append", FileCall::kWriteAt, [](WordTable& table) { AppendRecord(table); }},
    {"the sync", FileCall::kSync, [](WordTable& table) { TableStatus = SyncTable(table); }},
};

}  // namespace

// A signal that lands during a file call (the trainer's terminal resized,
// a child program ended) makes the call report EINTR: the file services
// ask again, and the step succeeds as if nothing had happened. The rig
// replaces the raw call beneath that retry, so the retry itself is tried.
TEST_F(TableTest, ACallInterruptedBySignalIsMadeAgainAndSucceeds) {
  for (const InterruptedCase& c : kInterruptedCases) {
    SCOPED_TRACE(c.Name);
    WriteFailure = 0;
    OpenPairs(kTwo);
    table_.Modified = true;  // the sync then writes the header before it syncs
    InstallFaults({.error = EINTR, .fail_kind = c.Kind, .fail_call = 1});
    c.Step(table_);
    EXPECT_EQ(TableStatus, 0);
    EXPECT_EQ(WriteFailure, 0);
    EXPECT_GE(Faults.calls, 2) << "the interrupted call was made again";
    RemoveFaults();
    CloseTable(table_);
    EXPECT_EQ(TableStatus, 0);
  }
}

// Opening and closing, the raw open and close beneath them: an interrupted
// open is made again; a close is never made again (on Linux the descriptor
// is gone even when close reports EINTR, and a second close could close
// another file opened meanwhile), so its EINTR is reported as it came.
TEST_F(TableTest, AnInterruptedOpenIsMadeAgainAndAnInterruptedCloseIsNot) {
  OpenPairs(kTwo);
  CloseTable(table_);
  InstallFaults({.error = EINTR, .fail_kind = FileCall::kOpen, .fail_call = 1});
  OpenTable(table_, path_);
  EXPECT_EQ(TableStatus, 0);
  EXPECT_EQ(Faults.calls, 2);
  InstallFaults({.error = EINTR, .fail_kind = FileCall::kClose, .fail_call = 1});
  CloseTable(table_);
  EXPECT_EQ(TableStatus, EINTR);
  EXPECT_EQ(Faults.calls, 1);
  EXPECT_EQ(table_.TableFile, -1);
}
