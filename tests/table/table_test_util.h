// Helpers of the storage tests: tables written into scratch files, a fixed
// date for the header rewrite, and file services that fail or count on cue.
#ifndef NELVAS_TESTS_TABLE_TABLE_TEST_UTIL_H_
#define NELVAS_TESTS_TABLE_TABLE_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include "seam/file_ops.h"
#include "table/word_table.h"
#include "tests/support/seam_rig.h"
#include "tests/support/table_files.h"

// Overwrites a little-endian number inside table bytes.
inline void SetUInt16At(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}
inline void SetUInt32At(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A test table: its path and bytes as written, and the handle opened on it.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TableStatus = 0;
    EndOfTable = false;
    WriteFailure = 0;
    ResetSeam();
    StopClockAt({2001, 3, 5});
    directory_ = ScratchDirectory();
  }
  void TearDown() override {
    if (table_.TableFile >= 0) CloseTable(table_);
    ResetSeam();
    if (!previous_directory_.empty()) std::filesystem::current_path(previous_directory_);
  }

  // Makes the scratch directory the working directory until the test ends,
  // for names without a directory part.
  void EnterScratchDirectory() {
    previous_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }

  // Writes `bytes` as the table file and opens it.
  void OpenBytes(const std::string& bytes, const std::string& name = "table.dbf") {
    path_ = directory_ + "/" + name;
    original_ = bytes;
    WriteFileBytes(path_, bytes);
    OpenTable(table_, path_);
  }
  void OpenPairs(const std::vector<WordPair>& pairs) { OpenBytes(WordTableBytes(pairs)); }
  std::string FileNow() const { return ReadFileBytes(path_); }

  WordTable table_{};
  std::string directory_;
  std::string path_;
  std::string original_;
  std::filesystem::path previous_directory_;
};

// The counting, failing file services (FaultPlan, InstallFaults,
// RemoveFaults) are the shared rig of tests/support/seam_rig.h.

#endif  // NELVAS_TESTS_TABLE_TABLE_TEST_UTIL_H_
