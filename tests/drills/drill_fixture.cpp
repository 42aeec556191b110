/*
 * Gives each drill test a fresh scripted console, a fixed random seed and no remembered level in
 * either direction. The two openers put a table on disk and set opened_, which tells TearDown that
 * there is one to close.
 */
#include "tests/drills/drill_fixture.h"

#include "trainer/level_statistics.h"
#include "shell/random.h"
#include "shell/shell_state.h"
#include "tests/support/console_script.h"

void DrillTest::SetUp() {
  StartConsoleScript();
  SeedRandom(20240601);
  BeepOn = 1;
  LastLevel[1] = 0;
  LastLevel[2] = 0;
}

void DrillTest::TearDown() {
  if (opened_) CloseTable(TheTable);
}

void DrillTest::OpenPairs(const std::vector<WordPair>& pairs) {
  path_ = OpenWordTable(pairs);
  opened_ = true;
}

void DrillTest::OpenTableBytes(const std::string& bytes) {
  path_ = ScratchDirectory() + "/vortoj.dbf";
  WriteFileBytes(path_, bytes);
  OpenTable(TheTable, path_);
  // A failed assertion leaves this function with opened_ still false, so TearDown does not close a
  // table that never opened.
  ASSERT_EQ(TableStatus, 0) << "opening " << path_;
  opened_ = true;
  CountLevels();
}
