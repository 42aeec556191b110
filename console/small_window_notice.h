// The notice shown instead of the screen while the terminal has fewer than
// 80 x 25 cells: the size needed and the size there is, then, in Esperanto
// and German, how to get what is short. Pure: the terminal backend sends it.
#ifndef NELVAS_CONSOLE_SMALL_WINDOW_NOTICE_H_
#define NELVAS_CONSOLE_SMALL_WINDOW_NOTICE_H_

#include <string>

// The notice's lines for a terminal of `columns` x `rows`, as UTF-8 with
// "\r\n" between them (no line end after the last). The advice names only
// what is short, the columns, the rows or both, and gives commands that
// keep what already is large enough. It speaks to the learner as "du", as
// the greeting does.
std::string SmallWindowNotice(int columns, int rows);

#endif  // NELVAS_CONSOLE_SMALL_WINDOW_NOTICE_H_
