// How a typed word pair is stored: the words padded with blanks so that
// they cover their fields, and the level text of a new pair.
#ifndef NELVAS_MAINTENANCE_STORED_WORDS_H_
#define NELVAS_MAINTENANCE_STORED_WORDS_H_

#include <string>

// The word with 9 blanks appended, again and again, until it is longer than
// 80 characters; cut at 255. A stored word thus fills any field of up to 81
// characters with blanks, whatever the storage puts behind a short text.
std::string PaddedWord(std::string word);

// The level 1 as the current table's level field `field` holds it: the
// digit right-aligned, with blanks before it in a field wider than one
// character, since a number followed by blanks would read back as 0.
std::string LevelOneText(const char* field);

#endif  // NELVAS_MAINTENANCE_STORED_WORDS_H_
