// Prompts shared by the menus, the drills and the maintenance operations:
// the full-screen reset, the blinking key prompt and the direction prompt.
#ifndef NELVAS_SHELL_PROMPTS_H_
#define NELVAS_SHELL_PROMPTS_H_

#include <cstdint>
#include <string>

// Sets the window to the whole screen and clears it.
void ResetScreen();
// Shows the blinking "Presu ian klavon !!!" below the cursor, waits for a
// key and puts the cursor back. Returns the key's code (0 for a function or
// cursor key, 27 for Esc).
uint8_t WaitForKey();
// Asks for the direction in the window 50,10,80,20 and returns 'D' or 'E'.
// The window stays set. Returns 'D' without an answer when input has ended.
char AskDirection();
// Reads one key for a prompt that waits until a key fits: a function or
// cursor key (0 and its scan code) is skipped whole, so that its scan code
// never answers the prompt. Returns 0 only when input has ended.
uint8_t ReadPlainKey();
// Writes `text` on row 25 of the full-screen window, set apart in black on
// light grey, cut to the row's first 79 cells. The cursor stays where it was
// and the colours are 7 on 0 again.
void ShowWarningRow(const std::string& text);
// 'a'..'z' upper-cased; every other key unchanged.
uint8_t UpperCaseKey(uint8_t key);

#endif  // NELVAS_SHELL_PROMPTS_H_
