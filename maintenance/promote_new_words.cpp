// Promoting new words: a chosen number of words, drawn at random without
// repetition from level 0 of one direction, go up to level 1.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/screen.h"
#include "maintenance/maintenance.h"
#include "pairs/word_pairs.h"
#include "shell/random.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"
#include "shell/table_replacement.h"

namespace {

// Room for candidates: a level 0 larger than this offers its first words,
// in record order.
constexpr size_t kCandidateRoom = 20000;

// Reads the wanted count; -1 when the input ended before a number was
// confirmed. A negative number wants nothing; any larger number than the
// words on level 0, also one beyond 16 bits, wants them all.
long AskWantedCount(uint16_t available) {
  WriteText("Nombro (max.");
  WriteNumber(available, 0);
  WriteText(") = ");
  const long long typed = ReadNumber();
  if (InputEnded()) return -1;
  return static_cast<long>(std::clamp<long long>(typed, 0, available));
}

std::vector<int32_t> GatherNewWords(int direction) {
  std::vector<int32_t> candidates;
  candidates.reserve(kCandidateRoom);
  ForEachRecord(TheTable, [&](int32_t record) {
    if (candidates.size() >= kCandidateRoom) return false;
    if (ReadLevel(direction) == 0) candidates.push_back(record);
    return true;
  });
  return candidates;
}

void PromoteDrawnWords(int direction, long wanted, std::vector<int32_t>& candidates) {
  while (wanted > 0 && !candidates.empty()) {
    const size_t k = RandomBelow(static_cast<uint32_t>(candidates.size()));
    GoToRecord(TheTable, candidates[k]);
    candidates[k] = candidates.back();
    candidates.pop_back();
    // Read again: only a word still on level 0 is promoted and counted.
    if (ReadLevel(direction) != 0) continue;
    MoveToLevel(direction, 0, 1);
    --wanted;
  }
}

}  // namespace

void PromoteNewWords(char direction_key) {
  const int direction = DirectionOfKey(direction_key);
  const uint16_t available = LevelCounts[direction][0];
  if (available == 0) return;
  const long wanted = AskWantedCount(available);
  if (wanted < 0) return;
  CarryOverReplacedTable();  // the words are then drawn from the table the run works on
  std::vector<int32_t> candidates = GatherNewWords(direction);
  PromoteDrawnWords(direction, wanted, candidates);
}
