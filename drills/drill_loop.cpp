// Starting a drill: the level prompt, the walk that gathers the level's
// words, the random order in which they are asked, and the loop of rounds.
#include "drills/drill_loop.h"

#include <algorithm>
#include <memory>

#include "console/screen.h"
#include "pairs/word_pairs.h"
#include "shell/level_prompt.h"
#include "shell/random.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"
#include "shell/speaking.h"
#include "shell/table_replacement.h"

void GatherLevelWords(int direction, int level, DrillList& list) {
  const int limit = std::min<int>(LevelCounts[direction][level], kDrillListSize);
  list.Count = 0;
  ForEachRecord(TheTable, [&](int32_t record) {
    if (list.Count >= limit) return false;
    // The list keeps 16-bit record numbers: a record beyond 65535 cannot be
    // listed, and storing its number cut to 16 bits would drill, and
    // rewrite, another word.
    if (record > kMaxWordRecords) return false;
    if (ReadLevel(direction) == level) list.Records[list.Count++] = static_cast<uint16_t>(record);
    return true;
  });
}

bool StartDrill(char direction_key, bool echo_level, DrillStart& start, DrillList& list) {
  start.Direction = DirectionOfKey(direction_key);
  // A function key gives 0, and the end of input too, so neither starts a drill.
  start.Level = AskLevel("^Stupo : (0..9) = ", echo_level);
  if (start.Level < 0) return false;
  if (LevelCounts[start.Direction][start.Level] == 0) return false;
  LastLevel[start.Direction] = static_cast<uint8_t>(start.Level);
  CountDrilledLevel(start.Direction, start.Level);
  GatherLevelWords(start.Direction, start.Level, list);
  return list.Count > 0;
}

uint16_t TakeRandomWord(DrillList& list) {
  const uint32_t place = RandomBelow(list.Count);
  const uint16_t record = list.Records[place];
  list.Records[place] = list.Records[list.Count - 1];
  --list.Count;
  return record;
}

void WriteQuestion(int direction, const std::string& german, const std::string& esperanto) {
  if (direction == kDirectionGermanToEsperanto) {
    WriteText("D:");
    WriteText(german);
    SayGerman(german);
  } else {
    WriteText("E:");
    WriteText(esperanto);
    SayEsperanto(esperanto);
  }
  EndLine();
}

void RunDrill(char direction_key, bool echo_level, AskOneWordFunction ask_one_word) {
  // The list holds 20,000 places: too large for the stack.
  auto list = std::make_unique<DrillList>();
  DrillStart start{};
  if (!StartDrill(direction_key, echo_level, start, *list)) return;
  // A table replaced under the run ends the drill as "#" does: its list
  // holds record numbers of the table that was.
  while (list->Count > 0) {
    if (!ask_one_word(start, *list) || TableWasReplaced()) return;
  }
}

void WriteDrillHeader(int row, int level, int count, const char* ending) {
  MoveCursor(1, row);
  WriteText("Nelvas el ^stupo ");
  WriteNumber(level, 0);
  WriteText(" (");
  WriteNumber(count, 0);
  WriteText(")");
  WriteText(ending);
  WriteText("\r\n\n");
  EndLine();
}
