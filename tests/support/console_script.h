// Drives the console in-process: the program reads its keys from a script
// instead of a terminal, and tests look at the screen model directly.
//
// Scripted keys arrive one per wait, as a learner types them after looking
// at the screen; keys typed ahead arrive without a wait, so that the next
// discard of waiting keys drops them. A script that runs out of keys ends
// the input: every prompt then gives up and the program unwinds to its
// orderly end. Unless the test expects that, running out fails the test
// with a dump of the screen, so a script can never hang.
#ifndef NELVAS_TESTS_SUPPORT_CONSOLE_SCRIPT_H_
#define NELVAS_TESTS_SUPPORT_CONSOLE_SCRIPT_H_

#include <cstdint>
#include <string>
#include <string_view>

// Prepares the console with an empty script.
void StartConsoleScript();
// Each byte is one key ("\r" Enter, "\b" Backspace, "\x1b" Esc).
void TypeKeys(std::string_view keys);
// A function or cursor key: 0 and its scan code, arriving together.
void TypeFunctionKey(uint8_t scan_code);
// Keys that arrive before the program waits for them.
void TypeAhead(std::string_view keys);
// Running out of keys is how this script is meant to end.
void ExpectEndOfInput();
bool ScriptRanOut();
// Whether a key waits in TheScreen.Keys, after taking in, without waiting,
// what has arrived from the key source.
bool KeyWaiting();
int KeysLeft();

// Row `row` (1..25) of the screen as 80 code page 437 bytes.
std::string ScreenRow(int row);
// The same without trailing blanks.
std::string ScreenLine(int row);
// The whole screen as UTF-8 glyphs, one line per row, with the cursor
// position at the end: for failure messages.
std::string ScreenDump();
uint8_t CellGlyph(int column, int row);
uint8_t CellColour(int column, int row);
// Row `row` as one letter per cell: 'n' normal (7 on 0), 'r' reverse
// (0 on 7), 'b' blinking (135 on 0), '?' any other attribute.
std::string RowColours(int row);
uint64_t BellCount();

#endif  // NELVAS_TESTS_SUPPORT_CONSOLE_SCRIPT_H_
