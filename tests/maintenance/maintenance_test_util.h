// Helpers shared by the tests of the maintenance operations: pairs on
// chosen levels, the expected table file, the counts of a direction, and
// pictures of the screen taken each time the program waits for a key.
#ifndef NELVAS_TESTS_MAINTENANCE_MAINTENANCE_TEST_UTIL_H_
#define NELVAS_TESTS_MAINTENANCE_MAINTENANCE_TEST_UTIL_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/table_files.h"

// The layout of WordTableBytes: four fields, F1 and F2 40 wide.
constexpr int kWordWidth = 40;
constexpr int kHeaderLength = 32 + 4 * 32 + 1;
constexpr int kRecordLength = 1 + 2 * kWordWidth + 2;

// `count` pairs "vorto<n>" / "Wort<n>" (n from `first`) on the given levels.
std::vector<WordPair> NumberedPairs(int count, const std::string& level_de, const std::string& level_ed,
                                    int first = 1);
std::vector<WordPair> Joined(std::vector<WordPair> a, const std::vector<WordPair>& b);

// LevelCounts of one direction.
std::array<uint16_t, 10> CountsOf(int direction);

// Answers the direction prompt with `key` the way the menus do, so the
// operation starts in the window that the prompt leaves.
void AnswerDirectionPrompt(char key);

// The table file's reads and writes counted between the two calls; the
// second puts the plain file services back.
struct FileCalls {
  int Reads;   // positioned reads
  int Writes;  // positioned writes
};
void StartCountingFileCalls();
FileCalls StopCountingFileCalls();

// One picture of the screen, taken when the program waited for a key.
struct ScreenPicture {
  std::vector<std::string> Lines;   // rows 1..25 without trailing blanks
  std::vector<std::string> Colours; // rows 1..25 as RowColours gives them
  uint64_t Bells;                   // bells rung until then
  bool AtKeyPrompt;                 // the cursor stands behind the blinking key prompt
};
// From now on a picture is taken at every wait for a key (call it after
// StartConsoleScript).
void TakePictureAtEachWait();
// The pictures taken while "Presu ian klavon !!!" waited, in order.
std::vector<ScreenPicture> KeyPromptPictures();

#endif  // NELVAS_TESTS_MAINTENANCE_MAINTENANCE_TEST_UTIL_H_
