/*
 * Puts a recorder in front of the console's key source. Before a drill has to wait for a key, it
 * copies the screen, the cursor and the table file into one shared list, then passes the request
 * on. The list lasts until recording is started again, and tests pick their turns from it by
 * cursor position.
 */
#include "tests/drills/screen_waits.h"

#include "console/screen.h"
#include "tests/support/console_script.h"
#include "tests/support/table_files.h"

namespace {

KeyFetcher scripted_fetch = nullptr;
std::string recorded_path;
std::vector<ScreenWait> waits;

bool RecordThenFetch(bool wait) {
  // Requests that only poll, or that find keys still queued, are passed on unrecorded, since the
  // drill is not held up there.
  if (wait && TheScreen.Keys.empty()) {
    ScreenWait shown;
    for (int row = 1; row <= kScreenRows; ++row) shown.Lines[row] = ScreenLine(row);
    shown.CursorX = TheScreen.CursorX;
    shown.CursorY = TheScreen.CursorY;
    // Read from disk at this moment, so it shows just what the drill has written out by this wait.
    shown.File = ReadFileBytes(recorded_path);
    waits.push_back(shown);
  }
  return scripted_fetch(wait);
}

}  // namespace

void RecordScreenWaits(const std::string& table_path) {
  // If the recorder is already in place, the source saved earlier is kept. Saving FetchKeys again
  // would make the recorder call itself without end.
  if (FetchKeys != RecordThenFetch) scripted_fetch = FetchKeys;
  recorded_path = table_path;
  waits.clear();
  FetchKeys = RecordThenFetch;
}

const std::vector<ScreenWait>& RecordedWaits() { return waits; }

std::vector<ScreenWait> WaitsAt(int x, int y) {
  std::vector<ScreenWait> found;
  for (const ScreenWait& w : waits) {
    if (w.CursorX == x && w.CursorY == y) found.push_back(w);
  }
  return found;
}
