// The table tool when a file service fails on cue: what the user is told,
// the exit code, and the table left as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "journal/journal_line.h"
#include "seam/file_ops.h"
#include "seam/system_calls.h"
#include "table/word_table.h"
#include "tests/support/seam_rig.h"
#include "tests/support/subcommand_run.h"
#include "tests/support/table_files.h"
#include "tool/tool_commands.h"

namespace {

class ToolFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSeam();
    directory_ = ScratchDirectory();
    path_ = directory_ + "/vortoj.dbf";
  }
  void TearDown() override { ResetSeam(); }

  // Returns the bytes written, for comparison after the command. Called again for each case, it
  // also undoes what the case before has stored.
  std::string WriteTable() {
    const std::string bytes = WordTableBytes({{"hundo", "Hund", "1", "2"}, {"kato", "Katze", "3", "4"}});
    WriteFileBytes(path_, bytes);
    return bytes;
  }

  std::string directory_;
  std::string path_;
};

TEST_F(ToolFaultTest, FailedLockRefusesAnImportOnlyWhenTheTableIsInUse) {
  const struct {
    const char* what;
    int error;
    int exit_code;
    const char* told;  // part of standard error, or of standard output when it stored
  } cases[] = {
      {"held by another program", EWOULDBLOCK, kExitFileError, "it is in use by another nelvas run or by nelvas-table"},
      // A file system without locks: the lock protects, it is no condition of use.
      {"no locks on this file system", ENOLCK, kExitSuccess, "1 pair stored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = WriteTable();
    WriteFileBytes(directory_ + "/list.csv", "birdo,Vogel\n");
    InstallFaults({.error = c.error, .fail_kind = FileCall::kLock, .fail_call = 1});
    const Outcome outcome = RunSubcommand(RunImport, {path_, directory_ + "/list.csv"});
    RemoveFaults();
    EXPECT_EQ(outcome.ExitCode, c.exit_code);
    EXPECT_EQ(Faults.calls, 1);
    if (c.exit_code == kExitFileError) {
      EXPECT_NE(outcome.Err.find("cannot import into " + path_ + ": " + c.told), std::string::npos) << outcome.Err;
      EXPECT_EQ(ReadFileBytes(path_), bytes);
    } else {
      EXPECT_NE(outcome.Out.find(c.told), std::string::npos) << outcome.Out;
      EXPECT_GT(ReadFileBytes(path_).size(), bytes.size());
    }
  }
}

TEST_F(ToolFaultTest, FailedCreateOrWriteInNewLeavesNoTable) {
  // The third plan sets no error but lets the write move no bytes, which must still end as an
  // input/output error and not as a table cut short. When close fails, the writes have already
  // gone through, and the file has to go all the same.
  const struct {
    const char* what;
    FaultPlan plan;
    const char* told;
  } cases[] = {
      {"create fails", {.error = ENOSPC, .fail_kind = FileCall::kCreate, .fail_call = 1}, "No space left on device"},
      {"write fails", {.error = ENOSPC, .fail_kind = FileCall::kWriteAt, .fail_call = 1}, "No space left on device"},
      {"write stores nothing", {.nothing_moved = true, .fail_kind = FileCall::kWriteAt, .fail_call = 1},
       "Input/output error"},
      {"close fails", {.error = ENOSPC, .fail_kind = FileCall::kClose, .fail_call = 1}, "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path_);
    InstallFaults(c.plan);
    const Outcome outcome = RunSubcommand(RunNew, {path_});
    RemoveFaults();
    EXPECT_EQ(outcome.ExitCode, kExitFileError);
    EXPECT_EQ(outcome.Err, "nelvas-table: cannot create " + path_ + ": " + c.told + "\n");
    EXPECT_EQ(outcome.Out, "");
    EXPECT_FALSE(std::filesystem::exists(path_)) << "a table not written whole is removed again";
  }
}

TEST_F(ToolFaultTest, FailedReadInCheckIsReportedAndChangesNothing) {
  const struct {
    // Reads 1 and 2 are the opening's header and descriptors; the judgement
    // of the layout then looks at the header (3), reads the header and the
    // descriptors again (4, 5), the byte after the records (6) and the
    // header once more to see that nothing changed (7); then come the words
    // for their code page (8) and the records (9).
    int failing_read;
    int exit_code;
    const char* told;   // part of standard error, or of check's report on standard output
    bool reported;      // whether check's report tells it
  } cases[] = {
      {1, kExitFileError, "nelvas-table: cannot read %s: Input/output error\n", false},
      {2, kExitFileError, "nelvas-table: cannot read %s: Input/output error\n", false},
      {3, kExitFileError, "  the file cannot be read: Input/output error\n", true},
      {5, kExitFileError, "  the file cannot be read: Input/output error\n", true},
      {6, kExitFileError, "  the byte after the last record cannot be read\n", true},
      {7, kExitFileError, "  the file cannot be read: Input/output error\n", true},
      {8, kExitFileError, "  the words of its records cannot be read\n", true},
      {9, kExitFileError, "  record 1 cannot be read\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing_read);
    const std::string bytes = WriteTable();
    InstallFaults({.fail_kind = FileCall::kReadAt, .fail_call = c.failing_read});
    const Outcome outcome = RunSubcommand(RunCheck, {path_});
    RemoveFaults();
    EXPECT_EQ(outcome.ExitCode, c.exit_code);
    char told[512];
    std::snprintf(told, sizeof told, c.told, path_.c_str());
    const std::string& where = c.reported ? outcome.Out : outcome.Err;
    EXPECT_NE(where.find(told), std::string::npos) << where;
    if (c.reported) {
      EXPECT_NE(outcome.Out.find(path_ + ": not a word table the trainer can use"), std::string::npos);
    }
    EXPECT_EQ(ReadFileBytes(path_), bytes);
  }
}

// The word list is read through the file services like the table: a list
// that cannot be opened, or read to its end, stores nothing.
TEST_F(ToolFaultTest, FailedListReadInImportStoresNothing) {
  const std::string list = directory_ + "/list.csv";
  // The first open and the first read that the plans count are the list's, hence fail_call 1 in
  // both.
  const struct {
    const char* what;
    FaultPlan plan;
    // A string, since the text is put together from list at run time; a char pointer would be left
    // pointing at a temporary that is gone.
    std::string told;  // part of standard error
  } cases[] = {
      {"open fails", {.error = EACCES, .fail_kind = FileCall::kOpen, .fail_call = 1},
       "nelvas-table: cannot read " + list + ": Permission denied\n"},
      {"read fails", {.fail_kind = FileCall::kRead, .fail_call = 1},
       "cannot read " + list + " to its end; the table keeps the 0 pairs stored before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = WriteTable();
    WriteFileBytes(list, "birdo,Vogel\n");
    InstallFaults(c.plan);
    const Outcome outcome = RunSubcommand(RunImport, {path_, list});
    RemoveFaults();
    EXPECT_EQ(outcome.ExitCode, kExitFileError);
    EXPECT_NE(outcome.Err.find(c.told), std::string::npos) << outcome.Err;
    EXPECT_EQ(ReadFileBytes(path_), bytes);
  }
}

// A write that fails (a full disk) ends the import: its summary on
// standard output says so, not "0 lines not stored" while the lines after
// the failure were never stored, and the table keeps the pairs before.
TEST_F(ToolFaultTest, ImportEndedByAFailedWriteSaysTheRestOfTheListWasNotStored) {
  const std::string list = directory_ + "/list.csv";
  const struct {
    const char* what;
    int failing_write;
    const char* summary;  // standard output
  } cases[] = {
      {"the first write fails", 1,
       "vortoj.dbf: 0 pairs stored, 0 lines not stored; the import stopped (see below): the rest of the list "
       "was not stored\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = WriteTable();
    WriteFileBytes(list, "birdo,Vogel\nmuso,Maus\nbovo,Kuh\n");
    InstallFaults({.error = ENOSPC, .fail_kind = FileCall::kWriteAt, .fail_call = c.failing_write});
    const Outcome outcome = RunSubcommand(RunImport, {path_, list});
    RemoveFaults();
    EXPECT_EQ(outcome.ExitCode, kExitFileError);
    EXPECT_EQ(outcome.Out, directory_ + "/" + c.summary);
    EXPECT_NE(outcome.Err.find("the table keeps the 0 pairs stored before"), std::string::npos) << outcome.Err;
    EXPECT_EQ(ReadFileBytes(path_).substr(4), bytes.substr(4)) << "all but the date of the last change";
  }
}

// history --svg writes its picture through the file services too.
TEST_F(ToolFaultTest, FailedSvgWriteInHistoryIsReported) {
  WriteTable();
  JournalEntry run;
  run.Start = "2026-12-01T10:00:00+01:00";
  run.End = "2026-12-01T10:20:00+01:00";
  run.Table = path_;
  const std::string journal = directory_ + "/nelvas-history.tsv";
  WriteFileBytes(journal, JournalHeader() + "\n" + FormatJournalLine(run));
  const std::string svg = directory_ + "/progress.svg";
  const struct {
    const char* what;
    FaultPlan plan;
    const char* told;
  } cases[] = {
      {"create fails", {.error = ENOSPC, .fail_kind = FileCall::kCreate, .fail_call = 1}, "No space left on device"},
      {"write fails", {.error = ENOSPC, .fail_kind = FileCall::kWriteAt, .fail_call = 1}, "No space left on device"},
      {"sync fails", {.error = EIO, .fail_kind = FileCall::kSync, .fail_call = 1}, "Input/output error"},
  };
  // The picture goes to a fresh file beside it, renamed over it: a failure
  // leaves the old picture whole and nothing beside it.
  WriteFileBytes(svg, "an older picture");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallFaults(c.plan);
    const Outcome outcome = RunSubcommand(RunHistory, {path_, "--svg", svg, "--journal", journal});
    RemoveFaults();
    EXPECT_EQ(outcome.ExitCode, kExitFileError);
    EXPECT_EQ(outcome.Err.rfind("nelvas-table: cannot write " + svg + ": ", 0), 0u) << outcome.Err;
    EXPECT_NE(outcome.Err.find(std::string(c.told) + "\n"), std::string::npos) << outcome.Err;
    EXPECT_EQ(ReadFileBytes(svg), "an older picture");
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      EXPECT_EQ(entry.path().filename().string().find(".progress.svg.new-"), std::string::npos);
    }
  }
  ASSERT_EQ(RunSubcommand(RunHistory, {path_, "--svg", svg, "--journal", journal}).ExitCode, kExitSuccess);
  EXPECT_NE(ReadFileBytes(svg).find("<svg"), std::string::npos);
}

// No fault is installed here: the missing file itself gives the error, told in a single line on
// standard error.
TEST_F(ToolFaultTest, CheckOfAMissingFileIsAFileError) {
  const Outcome outcome = RunSubcommand(RunCheck, {directory_ + "/mankas.dbf"});
  EXPECT_EQ(outcome.ExitCode, kExitFileError);
  EXPECT_EQ(outcome.Err, "nelvas-table: cannot read " + directory_ + "/mankas.dbf: No such file or directory\n");
}

}  // namespace

namespace {

// Fails the positioned reads that take `count` bytes from `position` after
// the first (the look at the words' code page reads them first): the block
// read of import's look for the pairs the table holds already.
size_t failing_count = 0;
off_t failing_position = 0;
int matching_reads = 0;
ssize_t ReadFailingOneBlock(int file, void* buffer, size_t count, off_t position) {
  if (count == failing_count && position == failing_position && ++matching_reads > 1) {
    errno = EIO;
    return -1;
  }
  return kPosixFileOps.ReadAt(file, buffer, count, position);
}

}  // namespace

// A read that fails while import looks for the pairs the table holds
// already refuses the import: taking the unread records for empty would
// store every pair of the list a second time.
TEST_F(ToolFaultTest, FailedReadWhileLookingForHeldPairsStoresNothing) {
  std::vector<WordPair> pairs;
  std::string list;
  for (int n = 1; n <= 100; ++n) {
    pairs.push_back({"vorto" + std::to_string(n), "Wort" + std::to_string(n), "1", "1"});
    list += "vorto" + std::to_string(n) + ",Wort" + std::to_string(n) + "\n";
  }
  const std::string bytes = WordTableBytes(pairs);
  WriteFileBytes(path_, bytes);
  WriteFileBytes(directory_ + "/list.csv", list);
  failing_count = 100 * 83;
  failing_position = 161;
  matching_reads = 0;
  FileOps.ReadAt = ReadFailingOneBlock;
  const Outcome outcome = RunSubcommand(RunImport, {path_, directory_ + "/list.csv"});
  ResetSeam();
  EXPECT_EQ(outcome.ExitCode, kExitFileError);
  EXPECT_NE(outcome.Err.find("nothing imported: record 1 of the table cannot be read to find the pairs it holds "
                             "already"),
            std::string::npos)
      << outcome.Err;
  EXPECT_EQ(ReadFileBytes(path_), bytes);
}

namespace {

// A command of the tool that changes a table in place or creates one, and
// how its change is set up.
struct ChangingCommand {
  const char* Name;                                     // the command
  int (*Run)(const std::vector<std::string>&);          // its subcommand
  std::vector<std::string> (*Arguments)(const std::string& directory, const std::string& table);
  bool TableExists;                                     // whether the table is there before
  std::string (*Damage)(std::string bytes);             // what repair finds to mend, or nullptr
};

std::string CountTooSmall(std::string bytes) {
  bytes[4] = 1;
  return bytes;
}

std::string NoCodePage(std::string bytes) {
  bytes[29] = 0;
  return bytes;
}

const ChangingCommand kChangingCommands[] = {
    {"import", RunImport,
     [](const std::string& directory, const std::string& table) {
       WriteFileBytes(directory + "/list.csv", "birdo,Vogel\n");
       return std::vector<std::string>{table, directory + "/list.csv"};
     },
     true, nullptr},
    {"edit", RunEdit, [](const std::string&, const std::string& table) { return std::vector<std::string>{table, "1", "--level-de", "5"}; },
     true, nullptr},
    {"repair", RunRepair, [](const std::string&, const std::string& table) { return std::vector<std::string>{table}; },
     true, CountTooSmall},
    {"repair --mark-cp437", RunRepair,
     [](const std::string&, const std::string& table) { return std::vector<std::string>{table, "--mark-cp437"}; }, true,
     NoCodePage},
    {"new", RunNew, [](const std::string&, const std::string& table) { return std::vector<std::string>{table}; }, false,
     nullptr},
};

// The steps a command took, in order: "write" for a write, "sync" for a sync.
std::vector<std::string> taken_steps;
ssize_t WriteNoted(int file, const void* buffer, size_t count, off_t position) {
  taken_steps.push_back("write");
  return kPosixFileOps.WriteAt(file, buffer, count, position);
}
int SyncNoted(int file) {
  taken_steps.push_back("sync");
  return kPosixFileOps.Sync(file);
}

}  // namespace

// One durability rule for every command that changes a table: its last
// write is followed by a sync before it ends, and a sync that fails after
// the change was made ends it with exit code 4, the change in place.
TEST_F(ToolFaultTest, EveryChangingCommandSyncsAndExitsFourWhenTheSyncFails) {
  for (const ChangingCommand& command : kChangingCommands) {
    SCOPED_TRACE(command.Name);
    for (const bool sync_fails : {false, true}) {
      SCOPED_TRACE(sync_fails ? "the sync fails" : "the sync succeeds");
      std::filesystem::remove(path_);
      if (command.TableExists) {
        const std::string bytes = WriteTable();
        if (command.Damage != nullptr) WriteFileBytes(path_, command.Damage(bytes));
      }
      const std::string before = command.TableExists ? ReadFileBytes(path_) : "";
      const std::vector<std::string> arguments = command.Arguments(directory_, path_);
      taken_steps.clear();
      if (sync_fails) {
        InstallFaults({.fail_kind = FileCall::kSync, .fail_call = 1, .stays_failed = true});
      } else {
        FileOps.WriteAt = WriteNoted;
        FileOps.Sync = SyncNoted;
      }
      const Outcome outcome = RunSubcommand(command.Run, arguments);
      ResetSeam();
      EXPECT_NE(ReadFileBytes(path_), before) << "the change is made";
      if (sync_fails) {
        EXPECT_EQ(outcome.ExitCode, kExitNotDurable) << outcome.Err;
        EXPECT_NE(outcome.Err.find("a power cut soon may undo it"), std::string::npos) << outcome.Err;
      } else {
        EXPECT_EQ(outcome.ExitCode, kExitSuccess) << outcome.Err;
        ASSERT_FALSE(taken_steps.empty());
        EXPECT_EQ(taken_steps.back(), "sync") << "nothing written after the last sync";
      }
    }
  }
}

namespace {

// What another program does to the table while a command works on it,
// done once, right after the command's first read of the table.
enum class TableTaken { kRemoved, kReplaced };
TableTaken taking = TableTaken::kRemoved;
std::string taken_path;        // the table
std::string replacement_path;  // the file renamed over it, for kReplaced
bool taken = false;
ssize_t ReadAndThenTakeTheTable(int file, void* buffer, size_t count, off_t position) {
  const ssize_t got = kPosixSystemCalls.ReadAt(file, buffer, count, position);
  if (!taken) {
    taken = true;
    if (taking == TableTaken::kRemoved) {
      std::filesystem::remove(taken_path);
    } else {
      std::filesystem::rename(replacement_path, taken_path);
    }
  }
  return got;
}

}  // namespace

// Every command that changes a table in place writes through the watch on
// the file it opened: a table removed, or replaced by another file renamed
// over its name, while the command looks at it takes no write, and the
// command says so with exit code 3. The file now under the name is left as
// it is.
TEST_F(ToolFaultTest, ATableRemovedOrReplacedWhileAChangeIsMadeTakesNoWrite) {
  for (const ChangingCommand& command : kChangingCommands) {
    if (!command.TableExists) continue;
    SCOPED_TRACE(command.Name);
    for (const TableTaken how : {TableTaken::kRemoved, TableTaken::kReplaced}) {
      SCOPED_TRACE(how == TableTaken::kRemoved ? "removed" : "replaced");
      const std::string bytes = WriteTable();
      if (command.Damage != nullptr) WriteFileBytes(path_, command.Damage(bytes));
      const std::string other = WordTableBytes({{"birdo", "Vogel", "5", "5"}});
      replacement_path = directory_ + "/other.dbf";
      WriteFileBytes(replacement_path, other);
      const std::vector<std::string> arguments = command.Arguments(directory_, path_);
      taking = how;
      taken_path = path_;
      taken = false;
      Syscalls.ReadAt = ReadAndThenTakeTheTable;
      const Outcome outcome = RunSubcommand(command.Run, arguments);
      ResetSeam();
      EXPECT_TRUE(taken);
      EXPECT_EQ(outcome.ExitCode, kExitFileError) << outcome.Out;
      EXPECT_NE(outcome.Err.find(DescribeTableStatus(kTableRemoved)), std::string::npos) << outcome.Err;
      if (how == TableTaken::kReplaced) {
        EXPECT_EQ(ReadFileBytes(path_), other) << "the file renamed over the table is not written";
      } else {
        EXPECT_FALSE(std::filesystem::exists(path_));
      }
    }
  }
}
