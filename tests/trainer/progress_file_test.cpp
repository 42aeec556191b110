/*
 * Checks how two levels are turned into text and back, and how that text is kept in a file.
 * ParseProgressText and FormatProgressText work on values alone, while ReadProgressFile and
 * WriteProgressFile pass the levels through the shared LastLevel, index 1 for the first line and 2
 * for the second. Tests that depend on the levels therefore set LastLevel first. Failures and a
 * competing save are produced by replacing entries of the shared FileOps table or by installing
 * faults, which must be undone before the next test runs.
 */
#include "trainer/progress_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "seam/file_ops.h"
#include "shell/shell_state.h"
#include "tests/support/seam_rig.h"
#include "tests/support/table_files.h"

// A level is the character's code less that of "0", kept in eight bits. So "a" gives 97 - 48 = 49,
// "/" gives 47 - 48 = -1, which wraps to 255, and a space gives 32 - 48 = -16, which wraps to 240.
TEST(ProgressTextTest, LevelIsTheCharacterAfterTheFirstEqualsSign) {
  struct Case {
    const char* Name;
    std::string Text;
    int First, Second;
  };
  // The two long rows fix the limit of 255 characters a line. With 255 letters the "=" is cut off,
  // so the first character counts and "a" gives 49; with 254 the "=" still fits but its digit does
  // not, which gives 0. Either way the rest of the long line is skipped, and the second line still
  // yields 6.
  const Case cases[] = {
      {"as written", "BESTOJ=3\r\nBESTOJ=0\r\n", 3, 0},
      {"only the first digit counts", "X=7\r\nX=12\r\n", 7, 1},
      {"no \"=\": the first character", "5\r\nX=a\r\n", 5, 49},
      {"empty base name", "=3\r\n=0\r\n", 3, 0},
      {"the first \"=\" decides", "A=B=5\r\nA==2\r\n", 18, 13},
      {"below \"0\" wraps round", "X=/\r\nX= \r\n", 255, 240},
      {"nothing after \"=\"", "X=\r\nY=\r\n", 0, 0},
      {"empty lines", "\r\n\r\n", 0, 0},
      {"empty file", "", 0, 0},
      {"one line only", "X=4\r\n", 4, 0},
      {"no line end at the end", "X=2\r\nX=6", 2, 6},
      {"line feeds alone", "X=2\nX=6\n", 2, 6},
      {"carriage returns alone", "X=2\rX=6\r", 2, 6},
      {"a third line is not read", "X=1\r\nX=2\r\nX=3\r\n", 1, 2},
      {"past 255 characters nothing is read", std::string(255, 'a') + "=5\r\nX=6\r\n", 49, 6},
      {"\"=\" as character 255", std::string(254, 'a') + "=5\r\nX=6\r\n", 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const ProgressLevels levels = ParseProgressText(c.Text);
    EXPECT_EQ(levels.GermanToEsperanto, c.First);
    EXPECT_EQ(levels.EsperantoToGerman, c.Second);
  }
}

// Only "/" separates directories. In "..\\BESTOJ.DBF" there is none, so the first point is the
// very first character and the name comes out empty. Levels are written as decimal numbers, so 12
// becomes "12" and would read back as 1, its first digit.
TEST(ProgressTextTest, LinesCarryTheFileNameUpToItsFirstPoint) {
  struct Case {
    const char* TableName;
    int First, Second;
    const char* Text;
  };
  const Case cases[] = {
      {"BESTOJ", 3, 0, "BESTOJ=3\r\nBESTOJ=0\r\n"},
      {"bestoj.dbf", 0, 9, "bestoj=0\r\nbestoj=9\r\n"},
      {"BESTOJ.DBF", 3, 0, "BESTOJ=3\r\nBESTOJ=0\r\n"},
      {"..\\BESTOJ.DBF", 3, 0, "=3\r\n=0\r\n"},
      // The directories are no part of the name: a point in one cuts nothing.
      {"./vt.dbf", 3, 0, "vt=3\r\nvt=0\r\n"},
      {"x.y/a.dbf", 1, 2, "a=1\r\na=2\r\n"},
      {"x.z/b.dbf", 1, 2, "b=1\r\nb=2\r\n"},
      {"../kursoj.2027/vortoj", 4, 5, "vortoj=4\r\nvortoj=5\r\n"},
      {"a.b.c", 12, 49, "a=12\r\na=49\r\n"},
      {"dir/vortoj.dbf", 255, 1, "vortoj=255\r\nvortoj=1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.TableName);
    const ProgressLevels levels{static_cast<uint8_t>(c.First), static_cast<uint8_t>(c.Second)};
    const std::string text = FormatProgressText(c.TableName, levels);
    EXPECT_EQ(text, c.Text);
    // What is written reads back as the same levels when they are digits.
    if (c.First < 10 && c.Second < 10) {
      const ProgressLevels back = ParseProgressText(text);
      EXPECT_EQ(back.GermanToEsperanto, c.First);
      EXPECT_EQ(back.EsperantoToGerman, c.Second);
    }
  }
}

TEST(ProgressFileTest, MissingFileGivesLevelZero) {
  // Levels other than zero, so that the zeros below can only come from the read.
  LastLevel[1] = 5;
  LastLevel[2] = 6;
  ReadProgressFile(ScratchDirectory() + "/nelvas.log");
  EXPECT_EQ(LastLevel[1], 0);
  EXPECT_EQ(LastLevel[2], 0);
}

// The name before "=" is not matched against any table, so a file written for another one still
// sets both levels.
TEST(ProgressFileTest, ReadsTheLevelsOfAnyTable) {
  const std::string path = ScratchDirectory() + "/nelvas.log";
  WriteFileBytes(path, "ALIA=4\r\nALIA=a\r\n");
  ReadProgressFile(path);
  EXPECT_EQ(LastLevel[1], 4);
  EXPECT_EQ(LastLevel[2], 49);
}

TEST(ProgressFileTest, WritingReplacesTheFileAndLeavesNothingBeside) {
  const std::string dir = ScratchDirectory();
  const std::string path = dir + "/nelvas.log";
  // Longer than the new text, so writing over it in place without shortening the file would leave
  // a visible tail.
  WriteFileBytes(path, "a much longer old progress text that must vanish\r\n");
  LastLevel[1] = 3;
  LastLevel[2] = 49;
  ASSERT_TRUE(WriteProgressFile("BESTOJ.DBF", path));
  EXPECT_EQ(ReadFileBytes(path), "BESTOJ=3\r\nBESTOJ=49\r\n");
  int entries = 0;
  // The directory must end up holding the progress file alone; a forgotten fresh file would fail
  // both the name check and the count.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename(), "nelvas.log");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// The names in `dir` but `keep`, which a save must not have left there.
std::vector<std::string> NamesBeside(const std::string& dir, const std::vector<std::string>& keep) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    // The order of a directory listing is unspecified, so callers compare the result with an empty
    // list only.
    if (std::find(keep.begin(), keep.end(), name) == keep.end()) names.push_back(name);
  }
  return names;
}

// Creation fails with EEXIST however often it is tried, so the save must give up at some point and
// report false instead of looking for a free name for ever.
TEST(ProgressFileTest, FailedWriteKeepsTheOldFile) {
  const std::string dir = ScratchDirectory();
  const std::string path = dir + "/nelvas.log";
  WriteFileBytes(path, "X=7\r\nX=8\r\n");
  // No fresh file can be made: every name is taken.
  FileOps.Create = [](const char*, int, mode_t) {
    errno = EEXIST;
    return -1;
  };
  LastLevel[1] = 1;
  LastLevel[2] = 2;
  const bool written = WriteProgressFile("X", path);
  // FileOps is shared by the whole program; the replaced entry is put back before the checks and
  // the later tests.
  ResetSeam();
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFileBytes(path), "X=7\r\nX=8\r\n");
}

// The rename is a late step: by then the fresh file exists under its own name, and the failed save
// has to remove it.
TEST(ProgressFileTest, FailedRenameLeavesNoFreshFileBehind) {
  const std::string dir = ScratchDirectory();
  const std::string path = dir + "/nelvas.log";
  std::filesystem::create_directory(path);  // a directory cannot be replaced by a file
  EXPECT_FALSE(WriteProgressFile("X", path));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(NamesBeside(dir, {"nelvas.log"}), std::vector<std::string>{});
}

// Another trainer in the same directory saving while this one saves: its
// fresh file must survive this save, and this save must survive it.
std::string other_run_path;
// Result of the inner save. It and the path are globals because the replacement for Sync receives
// nothing but a file descriptor.
bool other_run_saved = false;
int SyncWhileAnotherRunSaves(int file) {
  // The real Sync goes back first; otherwise the inner save would call this function again and
  // recurse without end.
  FileOps.Sync = kPosixFileOps.Sync;
  other_run_saved = WriteProgressFile("Y", other_run_path);
  return kPosixFileOps.Sync(file);
}

TEST(ProgressFileTest, RunsEndingTogetherInOneDirectoryEachSave) {
  const std::string dir = ScratchDirectory();
  other_run_path = dir + "/nelvas.log";
  LastLevel[1] = 3;
  LastLevel[2] = 4;
  FileOps.Sync = SyncWhileAnotherRunSaves;
  const bool saved = WriteProgressFile("X", other_run_path);
  ResetSeam();
  EXPECT_TRUE(other_run_saved);
  EXPECT_TRUE(saved) << "the other run's save took this one's fresh file";
  // The inner save finished while the outer one was still syncing, so the outer rename comes last
  // and its X lines replace the Y lines.
  EXPECT_EQ(ReadFileBytes(other_run_path), "X=3\r\nX=4\r\n");
  EXPECT_EQ(NamesBeside(dir, {"nelvas.log"}), std::vector<std::string>{});
}

TEST(ProgressFileTest, ANameOnceUsedForTheFreshFileIsLeftAlone) {
  const std::string dir = ScratchDirectory();
  const std::string path = dir + "/nelvas.log";
  WriteFileBytes(path + ".new", "another program's file");
  LastLevel[1] = 1;
  LastLevel[2] = 2;
  ASSERT_TRUE(WriteProgressFile("X", path));
  // A file at this plain name belongs to someone else, so the save may neither write to it nor
  // remove it.
  EXPECT_EQ(ReadFileBytes(path + ".new"), "another program's file");
  EXPECT_EQ(ReadFileBytes(path), "X=1\r\nX=2\r\n");
}

// Each file service that writing the progress file needs, failing once.
struct ProgressFault {
  const char* What;  // which service fails
  FileCall Call;     // its kind
};

// The close of the fresh file comes after the rename, its bytes synced
// already: a failing close loses nothing, and is no step here.
const ProgressFault kProgressFaults[] = {
    {"create", FileCall::kCreate}, {"write", FileCall::kWriteAt},      {"sync", FileCall::kSync},
    {"status", FileCall::kStat},   {"permissions", FileCall::kChangeMode}, {"rename", FileCall::kRename},
};

TEST(ProgressFileTest, AnyFailedStepKeepsTheOldFileAndLeavesNoFreshFile) {
  for (const ProgressFault& fault : kProgressFaults) {
    SCOPED_TRACE(fault.What);
    // Each fault gets a directory named after it, so What must be unique and usable as a file
    // name.
    const std::string dir = ScratchDirectory() + "/" + fault.What;
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/nelvas.log";
    WriteFileBytes(path, "X=7\r\nX=8\r\n");
    LastLevel[1] = 1;
    LastLevel[2] = 2;
    // Only the first call of the chosen kind fails. Every step listed comes no later than the
    // rename, so the old file must still be whole afterwards.
    InstallFaults({.fail_kind = fault.Call, .fail_call = 1});
    const bool written = WriteProgressFile("X", path);
    RemoveFaults();
    EXPECT_FALSE(written);
    // The count is read after RemoveFaults, so removing the faults has to leave it standing.
    EXPECT_EQ(Faults.calls, 1);
    EXPECT_EQ(ReadFileBytes(path), "X=7\r\nX=8\r\n");
    EXPECT_EQ(NamesBeside(dir, {"nelvas.log"}), std::vector<std::string>{});
  }
}

TEST(ProgressFileTest, AFreshFileIsNeverAnOldNameWrittenThrough) {
  const std::string dir = ScratchDirectory();
  const std::string path = dir + "/nelvas.log";
  const std::string other = dir + "/vortoj.dbf";
  WriteFileBytes(other, "a table's bytes");
  // A name of the fresh file taken already, leading to another file: a
  // hard link and a symbolic link, at each name this save would try first.
  const std::string taken = dir + "/.nelvas.log.new-";
  for (bool hard : {true, false}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    for (int n = 0; n < 200; ++n) {
      // Clears the hard link of the first round before the symbolic one is made; where nothing
      // exists yet, remove just returns false.
      std::filesystem::remove(taken + std::to_string(n));
      if (hard) {
        std::filesystem::create_hard_link(other, taken + std::to_string(n));
      } else {
        std::filesystem::create_symlink(other, taken + std::to_string(n));
      }
    }
    LastLevel[1] = 1;
    LastLevel[2] = 2;
    // The result is ignored on purpose: with 200 names taken the save may succeed or not, as long
    // as the other file stays untouched.
    WriteProgressFile("X", path);
    EXPECT_EQ(ReadFileBytes(other), "a table's bytes");
    // The file's own name and 200 hard links make 201. A save that deleted a taken name to free it
    // would lower the count. In the second round the hard links are gone, and symbolic links do
    // not count, which leaves 1.
    EXPECT_EQ(std::filesystem::hard_link_count(other), hard ? 201u : 1u) << "every link left as it was";
  }
}

TEST(ProgressFileTest, OnlyARegularFileIsRead) {
  const std::string path = ScratchDirectory() + "/nelvas.log";
  // A named pipe without a writer: a plain blocking open for reading would hang the test here.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  LastLevel[1] = 5;
  ReadProgressFile(path);  // returns at once instead of waiting for a writer
  // The 5 set above must turn into 0, the same result as for a missing file.
  EXPECT_EQ(LastLevel[1], 0);
}
