// Placeholders until the drills are built: each returns at once.
#include "drills/drills.h"

void JudgeAnswer(const std::string&, const std::string&, int, int) {}
void StepLevel(int, int, bool) {}
void GatherLevelWords(int, int, DrillList& list) { list.Count = 0; }
void RunNormalDrill(char) {}
void RunChoiceDrill(char) {}
