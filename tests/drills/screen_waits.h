// Records what the screen and the table file showed each time a drill
// waited for a key, so that a test can look at every turn afterwards.
#ifndef NELVAS_TESTS_DRILLS_SCREEN_WAITS_H_
#define NELVAS_TESTS_DRILLS_SCREEN_WAITS_H_

#include <string>
#include <vector>

// The screen and the file at one wait for a key.
struct ScreenWait {
  std::string Lines[26];  // rows 1 to 25 without trailing blanks (index 0 unused)
  int CursorX;            // 1-based screen column
  int CursorY;            // 1-based screen row
  std::string File;       // the table file's bytes
};

// Starts recording, in front of the scripted key source; call after
// StartConsoleScript. `table_path` is the file read at each wait.
void RecordScreenWaits(const std::string& table_path);
const std::vector<ScreenWait>& RecordedWaits();
// The waits with the cursor at column x, row y.
std::vector<ScreenWait> WaitsAt(int x, int y);

#endif  // NELVAS_TESTS_DRILLS_SCREEN_WAITS_H_
