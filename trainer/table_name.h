// The table's name between the learner and the file system: the screen
// speaks code page 437, file names are UTF-8.
#ifndef NELVAS_TRAINER_TABLE_NAME_H_
#define NELVAS_TRAINER_TABLE_NAME_H_

#include <string>
#include <string_view>

#include "table/word_table.h"  // TableFileName

// The file name for a name typed at the prompt in code page 437, so that
// "W\x94rter" typed opens "Wörter.dbf".
std::string FileNameOfTyped(const std::string& typed);
// A name given on the command line (UTF-8) as the screen shows it: the
// Esperanto letters with circumflex as "^" and the letter, as everywhere on
// screen, and "?" for any other character that code page 437 lacks.
std::string ScreenTextOf(std::string_view argument);

#endif  // NELVAS_TRAINER_TABLE_NAME_H_
