/*
 * Builds word lists and hooks into the console and file services for the maintenance tests.
 * TakePictureAtEachWait puts FetchAfterPicture in front of the current key fetcher; it saves the
 * screen before each waiting fetch and passes the call on, and KeyPromptPictures later picks out
 * the pictures taken at the key prompt.
 */
#include "tests/maintenance/maintenance_test_util.h"

#include "console/screen.h"
#include "seam/file_ops.h"
#include "shell/prompts.h"
#include "shell/shell_state.h"
#include "tests/support/console_script.h"
#include "tests/support/seam_rig.h"

namespace {

KeyFetcher script_fetcher = nullptr;
std::vector<ScreenPicture> pictures;

bool FetchAfterPicture(bool wait) {
  if (wait) {
    // The prompt is recognised by the blink bit 0x80 in the cell left of the cursor. Cells count
    // from 0 and the cursor from 1, hence the 2; in column 1 there is no such cell.
    const bool at_prompt = TheScreen.CursorX > 1 &&
                           TheScreen.Cells[TheScreen.CursorY - 1][TheScreen.CursorX - 2].Colour & 0x80;
    ScreenPicture picture{{}, {}, BellCount(), at_prompt};
    for (int row = 1; row <= kScreenRows; ++row) {
      picture.Lines.push_back(ScreenLine(row));
      picture.Colours.push_back(RowColours(row));
    }
    pictures.push_back(picture);
  }
  return script_fetcher(wait);
}

}  // namespace

std::vector<WordPair> NumberedPairs(int count, const std::string& level_de, const std::string& level_ed,
                                    int first) {
  std::vector<WordPair> pairs;
  for (int n = first; n < first + count; ++n) {
    pairs.push_back({"vorto" + std::to_string(n), "Wort" + std::to_string(n), level_de, level_ed});
  }
  return pairs;
}

std::vector<WordPair> Joined(std::vector<WordPair> a, const std::vector<WordPair>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::array<uint16_t, 10> CountsOf(int direction) {
  std::array<uint16_t, 10> counts{};
  for (int level = 0; level < kLevels; ++level) counts[level] = LevelCounts[direction][level];
  return counts;
}

void AnswerDirectionPrompt(char key) {
  TypeKeys(std::string(1, key));
  AskDirection();
}

void StartCountingFileCalls() {
  InstallFaults({});  // counting, failing nothing
}

FileCalls StopCountingFileCalls() {
  RemoveFaults();
  return {Faults.reads, Faults.writes};
}

void TakePictureAtEachWait() {
  pictures.clear();
  // If the hook is already in place it must not be saved as its own successor, or the next fetch
  // would call itself without end.
  if (FetchKeys != FetchAfterPicture) script_fetcher = FetchKeys;
  FetchKeys = FetchAfterPicture;
}

std::vector<ScreenPicture> KeyPromptPictures() {
  std::vector<ScreenPicture> at_prompt;
  for (const auto& picture : pictures) {
    if (picture.AtKeyPrompt) at_prompt.push_back(picture);
  }
  return at_prompt;
}
