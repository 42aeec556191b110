// The loop that both drills share: the start of a drill with its level
// prompt, taking the words out of the list one by one at random, and the
// header and question of each round.
#ifndef NELVAS_DRILLS_DRILL_LOOP_H_
#define NELVAS_DRILLS_DRILL_LOOP_H_

#include <cstdint>
#include <string>

#include "drills/drills.h"

// What a drill works on once it has started.
struct DrillStart {
  int Direction;  // 1 or 2
  int Level;      // the chosen level, 0 to 9: the old level of every word judged
};

// Asks for the level at the cursor and gathers its words into `list`. False
// when the drill does not start: a key other than a digit, a level without
// words, or no word found. LastLevel is set once the level holds words.
// `echo_level` writes the digit and a line end after the prompt.
bool StartDrill(char direction_key, bool echo_level, DrillStart& start, DrillList& list);
// One question of a drill; false when the drill ends before the list is done.
using AskOneWordFunction = bool (*)(const DrillStart& start, DrillList& list);
// Starts a drill and asks its words one by one until the list is done or a
// question ends the drill.
void RunDrill(char direction_key, bool echo_level, AskOneWordFunction ask_one_word);
// Takes a word out of a non-empty list, each place equally likely; the last
// place in use fills the gap. Returns its record number.
uint16_t TakeRandomWord(DrillList& list);
// Writes the header of a question at column 1 of `row`: "Nelvas el ^stupo ",
// the level, " (", the words left, ")" and `ending`, then CR LF LF and a
// line end, so the question follows three rows below.
void WriteDrillHeader(int row, int level, int count, const char* ending);
// The row of the header of a typed question; the question follows on row
// 19, the answer on 20, the judging from 21.
constexpr int kTypedHeaderRow = 16;
// One question answered by typing, on the normal drill's screen: the header
// with `level` and `words_left` (the word asked among them), the word of
// `record` asked in `direction`, its answer judged on `level` as the old
// level. False when the drill ends here: "#" typed, or input ended.
bool AskTypedAnswer(int direction, int level, int words_left, uint16_t record);
// Writes "D:" and the German text for direction 1, "E:" and the Esperanto
// text for direction 2, then a line end. The Esperanto text asked is spoken.
void WriteQuestion(int direction, const std::string& german, const std::string& esperanto);

#endif  // NELVAS_DRILLS_DRILL_LOOP_H_
