// The one reader of a file in lines: each line whole and in order wherever
// the chunks of the reading cut it, and a line just longer than the bound
// too long while one of exactly the bound is kept, within a chunk, across
// chunks and at the end of the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/line_reading.h"
#include "seam/file_ops.h"
#include "tests/support/table_files.h"

namespace {

// What the reader handed out: each line's text, or "<too long>".
std::vector<std::string> LinesRead(const std::string& bytes, size_t longest, bool positional) {
  const std::string path = ScratchDirectory() + "/lines.txt";
  WriteFileBytes(path, bytes);
  LineReading reading;
  reading.File = FileOps.Open(path.c_str(), O_RDONLY | O_CLOEXEC);
  reading.LongestLine = longest;
  reading.Positional = positional;
  std::vector<std::string> lines;
  long expected_number = 0;
  const bool read = ForEachFileLine(reading, [&](const FileLine& line) {
    EXPECT_EQ(line.Number, ++expected_number);
    lines.push_back(line.TooLong ? "<too long>" : std::string(line.Text));
    return true;
  });
  FileOps.Close(reading.File);
  EXPECT_TRUE(read);
  return lines;
}

struct LinesCase {
  const char* Name;                 // what the case shows
  std::string Bytes;                // the file
  size_t Longest;                   // the bound
  std::vector<std::string> Lines;   // what is handed out
};

std::vector<LinesCase> Cases() {
  const size_t chunk = kLineChunkBytes;
  const std::string across = std::string(chunk - 3, 'a') + "\n" + std::string(7, 'b') + "\n";
  return {
      {"empty file", "", 10, {}},
      {"lines and an empty one", "ab\n\ncd\n", 10, {"ab", "", "cd"}},
      {"a last line without its end", "ab\ncd", 10, {"ab", "cd"}},
      {"exactly the bound within a chunk", std::string(10, 'x') + "\nend\n", 10, {std::string(10, 'x'), "end"}},
      {"one more than the bound within a chunk", std::string(11, 'x') + "\nend\n", 10, {"<too long>", "end"}},
      {"exactly the bound as the last line", "a\n" + std::string(10, 'x'), 10, {"a", std::string(10, 'x')}},
      {"one more than the bound as the last line", "a\n" + std::string(11, 'x'), 10, {"a", "<too long>"}},
      {"a line across two chunks", across, chunk, {std::string(chunk - 3, 'a'), std::string(7, 'b')}},
      {"exactly the bound across chunks", "ab\n" + std::string(chunk + 5, 'x') + "\nz", chunk + 5,
       {"ab", std::string(chunk + 5, 'x'), "z"}},
      {"one more than the bound across chunks", "ab\n" + std::string(chunk + 6, 'x') + "\nz", chunk + 5,
       {"ab", "<too long>", "z"}},
      {"a line of many chunks", "a\n" + std::string(3 * chunk + 1, 'x') + "\nb\n", 100, {"a", "<too long>", "b"}},
      {"a line end where a chunk ends", std::string(chunk - 1, 'a') + "\nb", chunk, {std::string(chunk - 1, 'a'), "b"}},
  };
}

TEST(LineReadingTest, HandsOutEachLineWholeAndBoundsItsLength) {
  for (const LinesCase& c : Cases()) {
    for (const bool positional : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (positional ? ", by position" : ", read on"));
      EXPECT_EQ(LinesRead(c.Bytes, c.Longest, positional), c.Lines);
    }
  }
}

TEST(LineReadingTest, TheFirstBytesReadBeforeComeFirst) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(write(pipe_ends[1], "cd\nef", 5), 5);
  close(pipe_ends[1]);
  LineReading reading;
  reading.File = pipe_ends[0];
  reading.LongestLine = 10;
  reading.Start = "ab";
  std::vector<std::string> lines;
  EXPECT_TRUE(ForEachFileLine(reading, [&lines](const FileLine& line) {
    lines.emplace_back(line.Text);
    return true;
  }));
  close(pipe_ends[0]);
  EXPECT_EQ(lines, (std::vector<std::string>{"abcd", "ef"}));
}

TEST(LineReadingTest, AFileLargerThanAllowedIsRefusedAndTheCallerMayStop) {
  const std::string path = ScratchDirectory() + "/lines.txt";
  WriteFileBytes(path, "ab\ncd\nef\n");  // 9 bytes
  // A file of exactly the largest size is read whole; one byte more is too large.
  for (const bool one_byte_too_many : {true, false}) {
    SCOPED_TRACE(one_byte_too_many ? "largest 8" : "largest 9");
    LineReading reading;
    reading.File = FileOps.Open(path.c_str(), O_RDONLY | O_CLOEXEC);
    reading.LongestLine = 10;
    reading.LargestFile = one_byte_too_many ? 8 : 9;
    int lines = 0;
    EXPECT_EQ(ForEachFileLine(reading, [&lines](const FileLine&) { return ++lines > 0; }), !one_byte_too_many);
    EXPECT_EQ(reading.TooLarge, one_byte_too_many);
    if (!one_byte_too_many) {
      EXPECT_EQ(lines, 3);
    }
    FileOps.Close(reading.File);
  }

  LineReading stopped;
  stopped.File = FileOps.Open(path.c_str(), O_RDONLY | O_CLOEXEC);
  stopped.LongestLine = 10;
  int seen = 0;
  EXPECT_TRUE(ForEachFileLine(stopped, [&seen](const FileLine&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
  FileOps.Close(stopped.File);
}

}  // namespace
