// The set-up that the drill tests share: a scripted console, a fixed seed,
// the bell on, no level drilled yet, and a word table in a scratch directory
// that is closed again after the test.
#ifndef NELVAS_TESTS_DRILLS_DRILL_FIXTURE_H_
#define NELVAS_TESTS_DRILLS_DRILL_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/table_files.h"

class DrillTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the pairs as a word table and opens it as TheTable, counted.
  void OpenPairs(const std::vector<WordPair>& pairs);
  // Writes a table of any fields and opens it as TheTable, counted.
  void OpenTableBytes(const std::string& bytes);
  std::string FileBytes() const { return ReadFileBytes(path_); }

  std::string path_;     // the open table's file
  bool opened_ = false;  // whether TearDown has a table to close
};

#endif  // NELVAS_TESTS_DRILLS_DRILL_FIXTURE_H_
