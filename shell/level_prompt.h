// The level prompt that the drills, the listing and the moving of a level
// share: a prompt text, one key, and the digit's level.
#ifndef NELVAS_SHELL_LEVEL_PROMPT_H_
#define NELVAS_SHELL_LEVEL_PROMPT_H_

// Writes `prompt` at the cursor, discards the keys typed ahead and reads one
// key without echo. Returns the level 0..9 of a digit key, -1 for any other
// key, a function key or the end of input. `echo_level` writes the digit and
// a line end once a level was chosen.
int AskLevel(const char* prompt, bool echo_level);

#endif  // NELVAS_SHELL_LEVEL_PROMPT_H_
