// The one replacement of a whole file, as each writer uses it: a table's
// rewrite, history's picture and the trainer's progress file all sync the
// new file and then the directory after the rename, keep the old file's
// permissions, and take away what killed writers of the same file left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_replace.h"
#include "files/leftover_files.h"
#include "seam/file_ops.h"
#include "shell/shell_state.h"
#include "tests/support/table_files.h"
#include "tool/history/file_beside.h"
#include "trainer/progress_file.h"

namespace {

// A writer of the programs: puts new bytes at `path`, true when they are in
// place. What it writes is its own; the test looks only at the file system.
struct Writer {
  const char* Name;                        // which writer
  bool (*Write)(const std::string& path);  // writes the file anew at `path`
};

bool RewriteTable(const std::string& path) {
  const int locked = FileOps.Open(path.c_str(), O_RDWR | O_CLOEXEC);
  std::string failure;
  const ReplaceOutcome outcome = ReplaceFile({path, locked, "table"}, {"new ", "table"}, failure);
  FileOps.Close(locked);
  return outcome == ReplaceOutcome::kReplaced;
}

bool WritePicture(const std::string& path) {
  std::string failure;
  return WriteFileBeside(path, "<svg/>", failure) == FileBesideOutcome::kWritten;
}

bool SaveProgress(const std::string& path) {
  LastLevel[1] = 1;
  LastLevel[2] = 2;
  return WriteProgressFile("X", path);
}

const Writer kWriters[] = {
    {"table rewrite", RewriteTable},
    {"history picture", WritePicture},
    {"progress file", SaveProgress},
};

// What a replacement did, in the order it did it: "sync file", "rename",
// "sync directory".
std::vector<std::string> steps;

int SyncNoted(int file) {
  struct stat status {};
  kPosixFileOps.Stat(file, &status);
  steps.push_back(S_ISDIR(status.st_mode) ? "sync directory" : "sync file");
  return kPosixFileOps.Sync(file);
}

int RenameNoted(const char* from, const char* to) {
  steps.push_back("rename");
  return kPosixFileOps.Rename(from, to);
}

// A locked table's new file takes its name by a swap, which counts as its rename.
int ExchangeNoted(const char* from, const char* to) {
  steps.push_back("rename");
  return kPosixFileOps.Exchange(from, to);
}

int SyncOfDirectoryFails(int file) {
  struct stat status {};
  kPosixFileOps.Stat(file, &status);
  if (!S_ISDIR(status.st_mode)) return kPosixFileOps.Sync(file);
  errno = EIO;
  return -1;
}

// A new file that a killed writer left: unlocked, written a while ago.
void LeaveKilledWritersFile(const std::string& path) {
  WriteFileBytes(path, "half");
  const struct timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, path.c_str(), long_ago, 0);
}

// A new file that a running writer holds: locked for as long as the
// returned descriptor stays open.
OwnedFile HoldRunningWritersFile(const std::string& path) {
  WriteFileBytes(path, "half");
  OwnedFile file(open(path.c_str(), O_RDWR | O_CLOEXEC));
  flock(file.Descriptor, LOCK_EX);
  return file;
}

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override { FileOps = kPosixFileOps; }
  void TearDown() override { FileOps = kPosixFileOps; }
};

}  // namespace

TEST_F(FileReplaceTest, EveryWriterSyncsTheFileThenRenamesThenSyncsTheDirectory) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.Name);
    const std::string path = ScratchDirectory() + "/kept";
    WriteFileBytes(path, "old bytes");
    steps.clear();
    FileOps.Sync = SyncNoted;
    FileOps.Rename = RenameNoted;
    FileOps.Exchange = ExchangeNoted;
    EXPECT_TRUE(writer.Write(path));
    FileOps = kPosixFileOps;
    EXPECT_EQ(steps, (std::vector<std::string>{"sync file", "rename", "sync directory"}));
    EXPECT_NE(ReadFileBytes(path), "old bytes");
  }
}

TEST_F(FileReplaceTest, EveryWriterKeepsTheOldFilesPermissions) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.Name);
    const std::string path = ScratchDirectory() + "/kept";
    WriteFileBytes(path, "old bytes");
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    EXPECT_TRUE(writer.Write(path));
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
  }
}

TEST_F(FileReplaceTest, EveryWriterRemovesWhatEndedWritersLeftAndNoRunningOnes) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.Name);
    const std::string directory = ScratchDirectory();
    const std::string path = directory + "/kept";
    WriteFileBytes(path, "old bytes");
    LeaveKilledWritersFile(directory + "/.kept.new-0");
    const std::string running = ".kept.new-1";
    const OwnedFile held = HoldRunningWritersFile(directory + "/" + running);
    EXPECT_TRUE(writer.Write(path));
    EXPECT_EQ(NamesIn(directory), (std::vector<std::string>{running, "kept"}));
  }
}

TEST_F(FileReplaceTest, ADirectoryThatCannotBeSyncedIsToldWithTheNewFileInPlace) {
  const std::string path = ScratchDirectory() + "/picture.svg";
  FileOps.Sync = SyncOfDirectoryFails;
  std::string failure;
  EXPECT_EQ(WriteFileBeside(path, "<svg/>", failure), FileBesideOutcome::kWrittenNotDurable);
  EXPECT_EQ(ReadFileBytes(path), "<svg/>");
  EXPECT_NE(failure.find("its directory could not be synced"), std::string::npos) << failure;
}

TEST_F(FileReplaceTest, ANewFileGetsWhatTheUmaskGives) {
  const std::string path = ScratchDirectory() + "/new.svg";
  const mode_t before = umask(027);
  std::string failure;
  EXPECT_EQ(ReplaceFile({path, -1, "file"}, {"x"}, failure), ReplaceOutcome::kReplaced);
  umask(before);
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Only the eight names a new file can have count, each asked for by name,
// and only when a file of one name stands there: a link, a directory or a
// file with a second name is someone else's and never touched.
TEST(LeftoverFilesTest, OnlyTheFilesOwnNewFilesCount) {
  const std::string directory = ScratchDirectory();
  const std::string path = directory + "/vortoj.dbf";
  WriteFileBytes(path, "a table");
  for (const char* name : {".vortoj.dbf.new-8", ".vortoj.dbf.new-12-0", "vortoj.dbf.new-0", ".vortoj.dbf.old-0",
                           ".alia.dbf.new-0"}) {
    LeaveKilledWritersFile(directory + "/" + name);
  }
  LeaveKilledWritersFile(directory + "/.vortoj.dbf.new-2");
  const OwnedFile held = HoldRunningWritersFile(directory + "/.vortoj.dbf.new-6");
  std::filesystem::create_symlink(path, directory + "/.vortoj.dbf.new-3");
  std::filesystem::create_hard_link(path, directory + "/.vortoj.dbf.new-4");
  std::filesystem::create_directory(directory + "/.vortoj.dbf.new-5");
  const std::vector<LeftoverFile> found = LeftoverFiles(path);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Path, directory + "/.vortoj.dbf.new-2");
  EXPECT_TRUE(found[0].WriterEnded);
  EXPECT_EQ(found[1].Path, directory + "/.vortoj.dbf.new-6");
  EXPECT_FALSE(found[1].WriterEnded);
  RemoveLeftoverFiles(path);
  EXPECT_FALSE(std::filesystem::exists(directory + "/.vortoj.dbf.new-2"));
  for (const char* kept : {".vortoj.dbf.new-3", ".vortoj.dbf.new-4", ".vortoj.dbf.new-5", ".vortoj.dbf.new-6",
                           ".vortoj.dbf.new-8", ".alia.dbf.new-0"}) {
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(directory + "/" + kept))) << kept;
  }
}

// A writer that has just created its new file and not yet locked it is
// not taken for a killed one.
TEST(LeftoverFilesTest, AFreshUnlockedFileIsNoLeftoverYet) {
  const std::string directory = ScratchDirectory();
  WriteFileBytes(directory + "/.vortoj.dbf.new-0", "just created");
  const std::vector<LeftoverFile> found = LeftoverFiles(directory + "/vortoj.dbf");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].WriterEnded);
}
