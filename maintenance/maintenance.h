// Vocabulary maintenance: listing a level, moving a level, promoting new
// words, adding word pairs and looking words up.
#ifndef NELVAS_MAINTENANCE_MAINTENANCE_H_
#define NELVAS_MAINTENANCE_MAINTENANCE_H_

#include <string>

void ShowLevel(char direction_key);
void MoveLevel(char direction_key);
void PromoteNewWords(char direction_key);
// Adds pairs until the learner finishes, or until the table holds as many
// pairs as it may; on a full table it returns at once.
void AddWords();
// True while the table holds as many records as a word table may, so that
// key 7 stays on the main menu and says so (TableFullWarning) instead of
// taking pairs that would not be stored.
bool AddingRefused();
// The row-25 warning of a table that takes no pairs: a full one, or one
// whose code page is not known.
std::string TableFullWarning();
// The row-25 notice of a table whose code page is not known: its words are
// drilled, but no pair is added, since it would be written in a code page
// that the table's other words are not in.
std::string UnknownCodePageWarning();
void LookUpWords(char direction_key);

#endif  // NELVAS_MAINTENANCE_MAINTENANCE_H_
