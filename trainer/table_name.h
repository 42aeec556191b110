// The table's name between the learner and the file system: the screen
// speaks the program's text form (code page 437, "^c" for ĉ), file names
// are UTF-8.
#ifndef NELVAS_TRAINER_TABLE_NAME_H_
#define NELVAS_TRAINER_TABLE_NAME_H_

#include <string>
#include <string_view>

#include "table/word_table.h"  // TableFileName

// The file name for a name typed at the prompt, as a directory listing
// shows it: "W\x94rter" opens "Wörter.dbf", "^cevaloj" (ĉ typed, or "^" and
// "c") opens "ĉevaloj.dbf" and "a\xA3toj" opens "aŭtoj.dbf", the letters
// that the table tool writes for those names.
std::string FileNameOfTyped(const std::string& typed);
// A name given on the command line (UTF-8) as the screen shows it: the
// Esperanto letters in the program's form, as everywhere on screen, and
// "?" for any other character that code page 437 lacks.
std::string ScreenTextOf(std::string_view argument);

#endif  // NELVAS_TRAINER_TABLE_NAME_H_
