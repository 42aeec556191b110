// Rewrites of a table beside other programs: two rewrites at once, a
// directory that cannot be synced after the rename, and the new files that
// killed rewrites leave behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files/leftover_files.h"
#include "seam/file_ops.h"
#include "table/table_layout.h"
#include "table/word_table.h"
#include "tests/support/subcommand_run.h"
#include "tests/support/table_files.h"
#include "tool/tool_commands.h"

namespace {

const std::vector<WordPair> kPairs = {{"unu", "eins", "1", "1"}, {"du", "zwei", "2", "3"}, {"tri", "drei", "4", "5"}};

// The records of a table file built by WordTableBytes, as their words.
std::vector<std::string> EsperantoWords(const std::string& bytes) {
  const uint32_t count = static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8;
  const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
  const size_t length = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  std::vector<std::string> words;
  for (uint32_t k = 0; k < count; ++k) {
    std::string word = bytes.substr(header + k * length + 1, 40);
    words.push_back(word.substr(0, word.find_last_not_of(' ') + 1));
  }
  return words;
}

class TableRewriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileOps = kPosixFileOps;
    directory_ = ScratchDirectory();
    path_ = directory_ + "/vortoj.dbf";
    WriteFileBytes(path_, WordTableBytes(kPairs));
  }
  void TearDown() override { FileOps = kPosixFileOps; }

  std::vector<std::string> FilesHere() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string directory_;
  std::string path_;
};

// The second change that runs while the first one waits for its lock.
std::vector<std::string> SecondChange;
int (*SecondCommand)(const std::vector<std::string>&) = nullptr;
int SecondExitCode = -1;

// The first lock taken lets the whole second change run first, between the
// first change's open and its lock: the moment in which the second one
// renames its new table over the name that the first one has opened.
int LockAfterTheSecondChange(int file, int operation) {
  if (SecondCommand != nullptr) {
    auto command = SecondCommand;
    SecondCommand = nullptr;
    SecondExitCode = command(SecondChange);  // its output joins the first one's
  }
  return kPosixFileOps.Lock(file, operation);
}

}  // namespace

// Both changes must be in the table: the first one, once locked, finds
// that the name leads to the second one's new table and opens that.
TEST_F(TableRewriteTest, ChangeThatWaitedForTheLockWorksOnTheTableThatTheOtherRewriteLeft) {
  const struct {
    const char* what;
    int (*second)(const std::vector<std::string>&);
    std::vector<std::string> second_arguments;
    int (*first)(const std::vector<std::string>&);
    std::vector<std::string> first_arguments;
    std::vector<std::string> words;  // the Esperanto words left, in order
  } cases[] = {
      {"delete after delete", RunDelete, {"1"}, RunDelete, {"2"}, {"du"}},
      {"edit after delete", RunDelete, {"1"}, RunEdit, {"2", "--eo", "kvar"}, {"du", "kvar"}},
      {"delete after edit", RunEdit, {"1", "--eo", "nul"}, RunDelete, {"3"}, {"nul", "du"}},
      {"import after delete", RunDelete, {"1"}, RunImport, {"LIST"}, {"du", "tri", "kvar"}},
  };
  const std::string list = directory_ + "/listo.csv";
  WriteFileBytes(list, "kvar,vier\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(path_, WordTableBytes(kPairs));
    SecondChange = {path_};
    SecondChange.insert(SecondChange.end(), c.second_arguments.begin(), c.second_arguments.end());
    SecondCommand = c.second;
    SecondExitCode = -1;
    FileOps.Lock = LockAfterTheSecondChange;
    std::vector<std::string> first = {path_};
    for (const std::string& argument : c.first_arguments) first.push_back(argument == "LIST" ? list : argument);
    const Outcome outcome = RunSubcommand(c.first, first);
    FileOps = kPosixFileOps;
    EXPECT_EQ(SecondExitCode, kExitSuccess);
    EXPECT_EQ(outcome.ExitCode, kExitSuccess) << outcome.Err;
    EXPECT_EQ(EsperantoWords(ReadFileBytes(path_)), c.words);
    EXPECT_EQ(FilesHere(), (std::vector<std::string>{"listo.csv", "vortoj.dbf"}));
  }
}

// The trainer opens its table through the same opening: one that waited
// for the lock while a rewrite replaced the table serves the new table,
// not the old file that no name leads to any more.
TEST_F(TableRewriteTest, TableOpenedWhileARewriteReplacesItIsTheNewOne) {
  SecondChange = {path_, "1", "2"};
  SecondCommand = RunDelete;
  SecondExitCode = -1;
  FileOps.Lock = LockAfterTheSecondChange;
  testing::internal::CaptureStdout();
  WordTable table{};
  OpenTable(table, path_);
  testing::internal::GetCapturedStdout();
  FileOps = kPosixFileOps;
  ASSERT_GE(table.TableFile, 0);
  EXPECT_EQ(SecondExitCode, kExitSuccess);
  EXPECT_EQ(table.RecordCount, 1);
  EXPECT_EQ(GetText(table, "F1").substr(0, 3), "tri");
  CloseTable(table);
}

namespace {

// A program that takes no lock puts another table in place of the name
// while the rewrite writes its new file: just after the new file's sync.
std::string ReplacementPath;
std::string ReplacedPath;
int SyncAndThenAReplacement(int file) {
  const int synced = kPosixFileOps.Sync(file);
  if (!ReplacementPath.empty()) {
    kPosixFileOps.Rename(ReplacementPath.c_str(), ReplacedPath.c_str());
    ReplacementPath.clear();
  }
  return synced;
}

}  // namespace

TEST_F(TableRewriteTest, TableReplacedMeanwhileIsNotReplacedAgain) {
  const std::string other = WordTableBytes({{"alia", "andere", "1", "1"}});
  ReplacementPath = directory_ + "/alia.dbf";
  ReplacedPath = path_;
  WriteFileBytes(ReplacementPath, other);
  FileOps.Sync = SyncAndThenAReplacement;
  const Outcome outcome = RunSubcommand(RunDelete, {path_, "1"});
  FileOps = kPosixFileOps;
  EXPECT_EQ(outcome.ExitCode, kExitFileError);
  EXPECT_NE(outcome.Err.find("another program replaced or removed the table meanwhile"), std::string::npos)
      << outcome.Err;
  EXPECT_EQ(outcome.Out, "");
  EXPECT_EQ(ReadFileBytes(path_), other);
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"vortoj.dbf"});
}

namespace {

// The same program, later still: between the last look at the name and
// the swap that puts the new table in place.
int ExchangeAfterAReplacement(const char* from, const char* to) {
  if (!ReplacementPath.empty()) {
    kPosixFileOps.Rename(ReplacementPath.c_str(), ReplacedPath.c_str());
    ReplacementPath.clear();
  }
  return kPosixFileOps.Exchange(from, to);
}

}  // namespace

// The swap shows what stood at the name: not the locked table, so the two
// are swapped back and the other program's table stays.
TEST_F(TableRewriteTest, TableReplacedJustBeforeTheSwapIsPutBack) {
  const std::string other = WordTableBytes({{"alia", "andere", "1", "1"}});
  ReplacementPath = directory_ + "/alia.dbf";
  ReplacedPath = path_;
  WriteFileBytes(ReplacementPath, other);
  FileOps.Exchange = ExchangeAfterAReplacement;
  const Outcome outcome = RunSubcommand(RunDelete, {path_, "1"});
  FileOps = kPosixFileOps;
  EXPECT_EQ(outcome.ExitCode, kExitFileError);
  EXPECT_NE(outcome.Err.find("another program replaced or removed the table meanwhile"), std::string::npos)
      << outcome.Err;
  EXPECT_EQ(ReadFileBytes(path_), other);
  EXPECT_EQ(FilesHere(), std::vector<std::string>{"vortoj.dbf"});
}

namespace {

// Two programs that take no lock: one before the swap, one between the
// swap and the swap back.
std::string SecondReplacementPath;
int ExchangeBetweenTwoReplacements(const char* from, const char* to) {
  if (!ReplacementPath.empty()) {
    kPosixFileOps.Rename(ReplacementPath.c_str(), ReplacedPath.c_str());
    ReplacementPath.clear();
  } else if (!SecondReplacementPath.empty()) {
    kPosixFileOps.Rename(SecondReplacementPath.c_str(), ReplacedPath.c_str());
    SecondReplacementPath.clear();
  }
  return kPosixFileOps.Exchange(from, to);
}

}  // namespace

// A file put over the name between the swap and the swap back is never
// removed: it is left by the new file's name, and the message says where.
TEST_F(TableRewriteTest, AFileSwappedOutByTheSwapBackIsKept) {
  const std::string first = WordTableBytes({{"alia", "andere", "1", "1"}});
  const std::string second = WordTableBytes({{"tria", "dritte", "1", "1"}});
  ReplacementPath = directory_ + "/alia.dbf";
  SecondReplacementPath = directory_ + "/tria.dbf";
  ReplacedPath = path_;
  WriteFileBytes(ReplacementPath, first);
  WriteFileBytes(SecondReplacementPath, second);
  FileOps.Exchange = ExchangeBetweenTwoReplacements;
  const Outcome outcome = RunSubcommand(RunDelete, {path_, "1"});
  FileOps = kPosixFileOps;
  EXPECT_EQ(outcome.ExitCode, kExitFileError);
  EXPECT_NE(outcome.Err.find("its file could not be put back"), std::string::npos) << outcome.Err;
  EXPECT_EQ(ReadFileBytes(path_), first);
  EXPECT_EQ(ReadFileBytes(directory_ + "/.vortoj.dbf.new-0"), second) << "the second program's table is kept";
}

namespace {

// fsync fails for directories alone: the new table is renamed into place,
// only the rename's durability is in doubt.
int SyncFailingForDirectories(int file) {
  struct stat status {};
  if (fstat(file, &status) == 0 && S_ISDIR(status.st_mode)) {
    errno = EIO;
    return -1;
  }
  return kPosixFileOps.Sync(file);
}

}  // namespace

// The change is made: the message says so, the exit code is its own, and
// the pairs removed are named, since running it again would remove others.
TEST_F(TableRewriteTest, FailedDirectorySyncSaysTheChangeIsMade) {
  const struct {
    const char* what;
    int (*command)(const std::vector<std::string>&);
    std::vector<std::string> arguments;
    const char* listed;
  } cases[] = {
      {"delete", RunDelete, {"2"}, "removed\t2\tdu\tzwei\t2\t3\n1 removed, 2 left\n"},
      {"pack", RunPack, {}, "removed\t1\tunu\teins\t1\t1\n1 removed, 2 left\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(path_, BuildTableBytes(WordTableFields(), {{"unu", "eins", "1", "1"}, {"du", "zwei", "2", "3"},
                                                              {"tri", "drei", "4", "5"}},
                                          true, {1}));
    FileOps.Sync = SyncFailingForDirectories;
    std::vector<std::string> arguments = {path_};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Outcome outcome = RunSubcommand(c.command, arguments);
    FileOps = kPosixFileOps;
    EXPECT_EQ(outcome.ExitCode, kExitNotDurable);
    EXPECT_EQ(outcome.Err, "nelvas-table: the change to " + path_ +
                               " is made, but a power cut soon may undo it: its directory could not be synced: "
                               "Input/output error\n");
    EXPECT_EQ(outcome.Out, c.listed);
    EXPECT_EQ(EsperantoWords(ReadFileBytes(path_)).size(), 2u);
  }
}

TEST_F(TableRewriteTest, DryRunOfDeleteNamesThePairsAndChangesNothing) {
  const std::string before = ReadFileBytes(path_);
  const Outcome outcome = RunSubcommand(RunDelete, {path_, "3", "1", "--dry-run"});
  EXPECT_EQ(outcome.ExitCode, kExitSuccess);
  EXPECT_EQ(outcome.Out, "would remove\t1\tunu\teins\t1\t1\nwould remove\t3\ttri\tdrei\t4\t5\n2 would be removed, 1 left\n");
  EXPECT_EQ(outcome.Err, "");
  EXPECT_EQ(ReadFileBytes(path_), before);
  EXPECT_EQ(RunSubcommand(RunDelete, {path_, "4", "--dry-run"}).ExitCode, kExitUsage);
}

// A killed rewrite leaves its new file; the next rewrite removes those
// that no writer holds locked and leaves that of a running one,
// and check names every one it sees.
TEST_F(TableRewriteTest, NewFilesOfKilledRewritesGoWithTheNextRewrite) {
  const std::string ended = directory_ + "/.vortoj.dbf.new-0";
  const std::string running = directory_ + "/.vortoj.dbf.new-3";
  const std::string other_table = directory_ + "/.alia.dbf.new-0";
  const struct timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const std::string& left : {ended, running, other_table}) {
    WriteFileBytes(left, WordTableBytes(kPairs));
    utimensat(AT_FDCWD, left.c_str(), long_ago, 0);  // written by a writer long gone
  }
  // The running rewrite holds its new file's lock.
  const OwnedFile held(open(running.c_str(), O_RDWR | O_CLOEXEC));
  flock(held.Descriptor, LOCK_EX);

  const Outcome check = RunSubcommand(RunCheck, {path_});
  EXPECT_EQ(check.ExitCode, kExitIncomplete);
  EXPECT_NE(check.Out.find(ended + " is left by a rewrite that was interrupted (nothing writes it any more"),
            std::string::npos)
      << check.Out;
  EXPECT_NE(check.Out.find(running + " is the new table of a rewrite"), std::string::npos) << check.Out;
  EXPECT_EQ(check.Out.find(".alia.dbf"), std::string::npos);

  ASSERT_EQ(RunSubcommand(RunDelete, {path_, "1"}).ExitCode, kExitSuccess);
  EXPECT_EQ(FilesHere(), (std::vector<std::string>{std::filesystem::path(other_table).filename(),
                                                    ".vortoj.dbf.new-3", "vortoj.dbf"}));
}
