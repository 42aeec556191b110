// A session of the trainer on the prepared console, from start to end: the
// table name, the table, the progress file, the greeting, the main menu,
// and on the way out the progress file again and the closing of the table.
#ifndef NELVAS_TRAINER_STARTUP_H_
#define NELVAS_TRAINER_STARTUP_H_

#include <string>
#include <vector>

// The session on the prepared console. `arguments` are the command-line
// arguments after the program's name: exactly one is the table name, with
// none or several the name is typed. Ends at once, with 0, when the name is
// empty or input ends before it is complete. Returns the exit code: 0, or
// 1 when the table could not be opened or a change did not reach the table
// file; `problem` then says why, for standard error once the terminal is
// restored. A progress file that could not be written is also named in
// `problem` (a line of its own), with the exit code left as it is.
// With `due_words` above 0 a due drill of at most that many words comes
// between the greeting and the main menu.
int RunSession(const std::vector<std::string>& arguments, std::string& problem, int due_words = 0);

#endif  // NELVAS_TRAINER_STARTUP_H_
