// The drills: judging a typed answer and the level rule, the normal drill
// with typed answers and the multiple-choice drill.
#ifndef NELVAS_DRILLS_DRILLS_H_
#define NELVAS_DRILLS_DRILLS_H_

#include <cstdint>
#include <string>

constexpr int kDrillListSize = 20000;

// The record numbers of the words still to be asked in a drill; places
// 0 .. Count-1 are in use and their order carries no meaning.
struct DrillList {
  uint16_t Records[kDrillListSize];  // record numbers, from 1
  uint16_t Count;                    // places in use
};

// Compares the typed answer with the stored word, shows the stored word,
// asks the learner to confirm unless the match is certain, and applies the
// verdict to the current record with StepLevel. When input ends before
// the learner has judged, nothing is applied.
void JudgeAnswer(const std::string& correct, const std::string& given, int direction, int old_level);
// Moves the current record one level up (right) or down in `direction`,
// keeping LevelCounts in step; writes nothing when the level stays. A
// table replaced under the run takes the verdict instead
// (shell/table_replacement.h), and the drill then ends.
void StepLevel(int direction, int old_level, bool right);
// Collects, in record order, the records on `level` in `direction`, in one
// walk from record 1 that stops once it has found as many as LevelCounts
// gives (at most 20000). Callers call it only for a level that holds words.
void GatherLevelWords(int direction, int level, DrillList& list);
// Drills the words of one level, asked in random order and answered by
// typing; a line beginning with "#" ends the drill. Direction key 'D' asks
// German to Esperanto, any other key Esperanto to German.
void RunNormalDrill(char direction_key);
// Drills the words of one level, answered by picking one of five offered
// answers; key 6 ends the drill.
void RunChoiceDrill(char direction_key);
// Asks at most `most` of the words due today (drills/due_words.h), most
// overdue first, each on its own level, answered by typing as in the normal
// drill; a line beginning with "#" ends the drill. Returns how many words
// were due to ask, 0 when none was.
int RunDueDrill(int most);

#endif  // NELVAS_DRILLS_DRILLS_H_
