// The greeting: a fixed text in Esperanto and German shown once per run,
// while the table's levels are counted, until the learner presses a key.
#ifndef NELVAS_TRAINER_GREETING_H_
#define NELVAS_TRAINER_GREETING_H_

#include <string>

constexpr int kGreetingRows = 23;
constexpr int kGreetingWidth = 77;  // every row, blank or not, is this long

// Row `row` (1..23) of the greeting in code page 437, padded with blanks to
// 77 characters.
std::string GreetingRow(int row);
// Clears the window, writes the greeting, counts the levels of the open
// table and waits for a key with the prompt on row 24. Keys typed while the
// table is counted do not end the wait. Expects the full-screen window.
void ShowGreeting();

#endif  // NELVAS_TRAINER_GREETING_H_
