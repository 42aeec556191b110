/*
 * Checks the review log from both ends: one review formatted as a line and parsed back, then whole
 * files appended to and read again. A sample review and its line, written out by hand, serve as
 * the yardstick, so the file tests compare exact bytes instead of trusting the formatter. Each
 * file test works on a log path in a scratch directory and prepares there the state it needs: no
 * log, an empty, cut, foreign or damaged one, or something that is no regular file. The last tests
 * let several processes append at once and make file calls fail on purpose.
 */
#include "reviews/review_log.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "journal/journal_line.h"
#include "reviews/review_line.h"
#include "tests/support/seam_rig.h"
#include "tests/support/table_files.h"

namespace {

// Must stay in step with kSampleLine, field by field: Direction 1 is written as D->E and Right as
// right. Tests that need another review change a copy.
ReviewEntry SampleReview() {
  ReviewEntry entry;
  entry.Time = "2024-05-01T18:02:11+02:00";
  entry.Table = "vortoj.dbf";
  entry.Esperanto = "\xC4\x89" "evalo";  // ĉevalo
  entry.German = "Pferd";
  entry.Direction = 1;
  entry.Right = true;
  entry.Drill = kNormalDrill;
  entry.LevelBefore = 3;
  entry.LevelAfter = 4;
  return entry;
}

// The literal is split after \x89 because a hex escape takes every hex digit that follows, and the
// e of evalo is one. The line end belongs to the constant, so tests that parse a single line cut
// off its last character first.
const std::string kSampleLine = "2024-05-01T18:02:11+02:00\tvortoj.dbf\t\xC4\x89" "evalo\tPferd\tD->E\tright\tnormal\t3\t4\n";

std::string HeaderLine() { return ReviewHeader() + "\n"; }

// The reviews of the log at `path`, each as its line again.
std::vector<std::string> LinesRead(const std::string& path, ReviewLogReading& reading, bool& read) {
  std::vector<std::string> lines;
  std::string why_not;
  read = ForEachReview(path, [&](const ReviewFields& f) {
    // The sample review comes out as ĉevalo|Pferd|1+normal34: direction 1, plus for right, then
    // the drill and the levels 3 and 4.
    lines.push_back(std::string(f.Esperanto) + "|" + std::string(f.German) + "|" + std::to_string(f.Direction) +
                    (f.Right ? "+" : "-") + std::string(f.Drill) + std::to_string(f.LevelBefore) +
                    std::to_string(f.LevelAfter));
  }, reading, why_not);
  return lines;
}

class ReviewLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchDirectory();
    path_ = dir_ + "/" + kReviewLogFileName;
  }
  // Runs even when an ASSERT ends a test early, so a fault plan still installed does not reach the
  // next test.
  void TearDown() override { ResetSeam(); }
  std::string dir_, path_;
};

}  // namespace

TEST(ReviewLineTest, LineNamesTheWordsAndReadsBack) {
  EXPECT_EQ(FormatReviewLine(SampleReview()), kSampleLine);
  EXPECT_EQ(ReviewHeader(), "time\ttable\tesperanto\tgerman\tdirection\tverdict\tdrill\tlevel_before\tlevel_after");
  ReviewFields fields;
  ASSERT_TRUE(ParseReviewLine(std::string_view(kSampleLine).substr(0, kSampleLine.size() - 1), fields));
  EXPECT_EQ(fields.Esperanto, "\xC4\x89" "evalo");
  EXPECT_EQ(fields.Direction, 1);
  EXPECT_TRUE(fields.Right);
  EXPECT_EQ(fields.Day, DaysOfDate(2024, 5, 1));
  EXPECT_EQ(fields.LevelBefore, 3);
  EXPECT_EQ(fields.LevelAfter, 4);
}

// A raw tab in a word would add a field and a raw line feed would split the review in two, so both
// are written as a backslash and a letter, and the backslash itself is doubled.
TEST(ReviewLineTest, TabsAndBackslashesInWordsAreEscaped) {
  ReviewEntry entry = SampleReview();
  entry.German = "a\tb\\c\nd";
  entry.Direction = 2;
  entry.Right = false;
  entry.Drill = kImportedDrill;
  const std::string line = FormatReviewLine(entry);
  EXPECT_NE(line.find("\ta\\tb\\\\c\\nd\tE->D\twrong\timport\t"), std::string::npos) << line;
  ReviewFields fields;
  ASSERT_TRUE(ParseReviewLine(std::string_view(line).substr(0, line.size() - 1), fields));
  // Parsing leaves the word in its escaped form; whoever needs the real text unescapes it
  // afterwards.
  std::string german;
  ASSERT_TRUE(UnescapeReviewText(fields.German, german));
  EXPECT_EQ(german, entry.German);
}

// After the empty line and the header, each entry departs from a good line in one respect, so that
// a refusal points to that one check.
TEST(ReviewLineTest, DamagedLinesAreRefused) {
  const char* lines[] = {
      "",
      "time\ttable\tesperanto\tgerman\tdirection\tverdict\tdrill\tlevel_before\tlevel_after",
      "2024-05-01T18:02:11+02:00\tvortoj.dbf\tx\ty\tD->E\tright\tnormal\t3",           // a field missing
      "2024-05-01T18:02:11+02:00\tvortoj.dbf\tx\ty\tD->E\tright\tnormal\t3\t4\t5",     // one too many
      "2024-05-01T18:02:11+02:00\tvortoj.dbf\tx\ty\tD-E\tright\tnormal\t3\t4",         // direction
      "2024-05-01T18:02:11+02:00\tvortoj.dbf\tx\ty\tD->E\tjes\tnormal\t3\t4",          // verdict
      "2024-05-01T18:02:11+02:00\tvortoj.dbf\tx\ty\tD->E\tright\tNormal\t3\t4",        // drill
      "2024-05-01T18:02:11+02:00\tvortoj.dbf\tx\ty\tD->E\tright\tnormal\t10\t9",       // level
      "2024-02-30T18:02:11+02:00\tvortoj.dbf\tx\ty\tD->E\tright\tnormal\t3\t4",        // date
      "2024-05-01\tvortoj.dbf\tx\ty\tD->E\tright\tnormal\t3\t4",                       // no time
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    ReviewFields fields;
    EXPECT_FALSE(ParseReviewLine(line, fields));
  }
}

TEST_F(ReviewLogTest, NewLogGetsOneHeaderAndEachAppendItsLines) {
  std::string why_not;
  ASSERT_TRUE(AppendReviews({SampleReview()}, path_, why_not)) << why_not;
  ASSERT_TRUE(AppendReviews({SampleReview(), SampleReview()}, path_, why_not)) << why_not;
  EXPECT_EQ(ReadFileBytes(path_), HeaderLine() + kSampleLine + kSampleLine + kSampleLine);
}

TEST_F(ReviewLogTest, AnEmptyLogGetsItsHeaderAndACutLineStaysALineOfItsOwn) {
  std::string why_not;
  WriteFileBytes(path_, "");
  ASSERT_TRUE(AppendReviews({SampleReview()}, path_, why_not));
  EXPECT_EQ(ReadFileBytes(path_), HeaderLine() + kSampleLine);
  // The rest of a line broken off in writing has no line end. The append must supply one first, or
  // the new review would run into the remnant and be lost with it.
  WriteFileBytes(path_, HeaderLine() + "2024-05-01T18:02");
  ASSERT_TRUE(AppendReviews({SampleReview()}, path_, why_not));
  EXPECT_EQ(ReadFileBytes(path_), HeaderLine() + "2024-05-01T18:02\n" + kSampleLine);
}

TEST_F(ReviewLogTest, ForeignLogIsNeitherAppendedToNorRead) {
  const std::string foreign = "when\tword\n2024-05-01\tkato\n";
  WriteFileBytes(path_, foreign);
  std::string why_not;
  EXPECT_FALSE(AppendReviews({SampleReview()}, path_, why_not));
  EXPECT_NE(why_not.find("first line"), std::string::npos) << why_not;
  EXPECT_EQ(ReadFileBytes(path_), foreign);
  ReviewLogReading reading;
  EXPECT_FALSE(ForEachReview(path_, [](const ReviewFields&) {}, reading, why_not));
  EXPECT_NE(why_not.find("no review log"), std::string::npos) << why_not;
}

TEST_F(ReviewLogTest, WhatIsNoLogOfItsOwnIsLeftAloneWithTheReason) {
  const std::string victim = dir_ + "/vortoj.dbf";
  struct Case {
    const char* Name;
    void (*Make)(const std::string& log, const std::string& victim);
    const char* Reason;
  };
  const Case cases[] = {
      {"a symbolic link", [](const std::string& l, const std::string& v) { ASSERT_EQ(symlink(v.c_str(), l.c_str()), 0); },
       "symbolic link"},
      {"a hard link", [](const std::string& l, const std::string& v) { ASSERT_EQ(link(v.c_str(), l.c_str()), 0); },
       "another name"},
      {"a FIFO", [](const std::string& l, const std::string&) { ASSERT_EQ(mkfifo(l.c_str(), 0600), 0); },
       "no regular file"},
      {"a huge file", [](const std::string& l, const std::string&) {
         WriteFileBytes(l, HeaderLine());
         // One byte over the limit, so this also pins where the limit lies.
         ASSERT_EQ(truncate(l.c_str(), off_t(kLongestReviewLog) + 1), 0);  // sparse: no disk used
       }, "larger than 1 GiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Removes a link itself and not the file it leads to; without this the next case could not
    // create its own file at the path.
    std::filesystem::remove_all(path_);
    // The victim begins with a proper header, so a refusal cannot come from a foreign first line
    // but must come from the kind of file.
    WriteFileBytes(victim, HeaderLine());
    c.Make(path_, victim);
    std::string why_not;
    EXPECT_FALSE(AppendReviews({SampleReview()}, path_, why_not));
    EXPECT_NE(why_not.find(c.Reason), std::string::npos) << why_not;
    ReviewLogReading reading;
    // Cleared so that the reason checked next is the reading's own and not left over from the
    // append.
    why_not.clear();
    EXPECT_FALSE(ForEachReview(path_, [](const ReviewFields&) {}, reading, why_not));
    EXPECT_NE(why_not.find(c.Reason), std::string::npos) << why_not;
    EXPECT_EQ(ReadFileBytes(victim), HeaderLine());
  }
  std::filesystem::remove_all(path_);
}

TEST_F(ReviewLogTest, DamagedLinesAreSkippedAndCountedForOneNotice) {
  WriteFileBytes(path_, HeaderLine() + kSampleLine + "rubbish\n" + std::string(20000, 'x') + "\n" + kSampleLine +
                            "\n" + "more\trubbish\n" + kSampleLine.substr(0, kSampleLine.size() - 1));
  ReviewLogReading reading;
  bool read = false;
  const std::vector<std::string> lines = LinesRead(path_, reading, read);
  ASSERT_TRUE(read);
  EXPECT_EQ(lines.size(), 3u);  // the last, without its line end, too
  EXPECT_EQ(reading.DamagedLines, 4);
  EXPECT_EQ(reading.FirstDamagedLine, 3);
  EXPECT_EQ(DamagedLinesNotice("log.tsv", reading),
            "log.tsv: 4 lines are no review lines and were skipped (the first is line 3)");
}

TEST_F(ReviewLogTest, LogNotYetWrittenIsMissing) {
  ReviewLogReading reading;
  // Starts as true, so that the false expected below must come from the reading.
  bool read = true;
  LinesRead(path_, reading, read);
  EXPECT_FALSE(read);
  EXPECT_TRUE(reading.Missing);
}

TEST_F(ReviewLogTest, WritersStartingTogetherWriteOneHeader) {
  // Eight writers, each appending as a trainer does, released at once.
  constexpr int kWriters = 8, kLinesEach = 25;
  for (int round = 0; round < 5; ++round) {
    std::filesystem::remove_all(path_);
    // The pipe is the starting gate: nothing is written to it, and a read on it blocks until every
    // copy of its writing end is closed.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
      const pid_t child = fork();
      if (child == 0) {
        char byte;
        // The child inherits the writing end too; if it kept it open, its own read would wait
        // forever.
        close(go[1]);
        if (read(go[0], &byte, 1) < 0) _exit(2);
        std::string why_not;
        for (int k = 0; k < kLinesEach; ++k) {
          if (!AppendReviews({SampleReview()}, path_, why_not)) _exit(1);
        }
        // Leaves without running the test program's exit handlers or flushing buffers copied from
        // the parent. Status 1 means a failed append, 2 a failed read of the gate.
        _exit(0);
      }
      writers.push_back(child);
    }
    close(go[0]);
    close(go[1]);  // every writer's read returns at once
    for (const pid_t child : writers) {
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // All 200 lines are alike, so the order in which the writers get their turns does not matter,
    // while a second header, a lost line or a mixed one shows.
    std::string expected = HeaderLine();
    for (int k = 0; k < kWriters * kLinesEach; ++k) expected += kSampleLine;
    EXPECT_EQ(ReadFileBytes(path_), expected);
  }
}

TEST_F(ReviewLogTest, FailedWritesAreReportedAndLeaveEarlierLinesAlone) {
  struct Case {
    const char* Name;
    FaultPlan Plan;
  };
  const Case cases[] = {
      {"open", {.error = EACCES, .fail_kind = FileCall::kCreate, .fail_call = 1}},
      {"write", {.error = ENOSPC, .fail_kind = FileCall::kAppend, .fail_call = 1}},
      {"short write", {.short_transfer = true, .fail_kind = FileCall::kAppend, .fail_call = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFileBytes(path_, HeaderLine() + kSampleLine);
    // Installed only once the log is prepared and removed before it is read back, so the plan is
    // meant for the append alone.
    InstallFaults(c.Plan);
    std::string why_not;
    EXPECT_FALSE(AppendReviews({SampleReview()}, path_, why_not));
    RemoveFaults();
    EXPECT_FALSE(why_not.empty());
    // Only the old part is compared, since a short write may leave a piece of the new line behind
    // it.
    EXPECT_EQ(ReadFileBytes(path_).substr(0, HeaderLine().size() + kSampleLine.size()), HeaderLine() + kSampleLine);
  }
}
