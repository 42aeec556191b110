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
// verdict to the current record with StepLevel.
void JudgeAnswer(const std::string& correct, const std::string& given, int direction, int old_level);
// Moves the current record one level up (right) or down in `direction`,
// keeping LevelCounts in step; writes nothing when the level stays.
void StepLevel(int direction, int old_level, bool right);
// Collects, in record order, the records on `level` in `direction`.
void GatherLevelWords(int direction, int level, DrillList& list);
void RunNormalDrill(char direction_key);
void RunChoiceDrill(char direction_key);

#endif  // NELVAS_DRILLS_DRILLS_H_
