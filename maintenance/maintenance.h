// Vocabulary maintenance: listing a level, moving a level, promoting new
// words, adding word pairs and looking words up.
#ifndef NELVAS_MAINTENANCE_MAINTENANCE_H_
#define NELVAS_MAINTENANCE_MAINTENANCE_H_

#include <string>

void ShowLevel(char direction_key);
void MoveLevel(char direction_key);
void PromoteNewWords(char direction_key);
void AddWords();
void LookUpWords(char direction_key);

#endif  // NELVAS_MAINTENANCE_MAINTENANCE_H_
