// The terminal backend: shows the screen model on the POSIX terminal of
// standard input and output and feeds the key queue from its keyboard.
//
// While it is open the terminal is in raw mode on its alternate screen,
// and FetchKeys reads the keyboard: waiting for a key first sends all that
// changed on the screen in one write. The terminal is given back as it
// was on every way out: CloseTerminal, return from main (atexit), the
// signals INT, TERM, HUP and QUIT, and, as far as a dying process can, a
// crash. INT, TERM, HUP, Ctrl-C, the end of input and a hang-up of the
// terminal all end the input (FetchKeys returns false), so the program
// winds up in its orderly way; a second INT, TERM or HUP ends it at once.
#ifndef NELVAS_CONSOLE_TERMINAL_H_
#define NELVAS_CONSOLE_TERMINAL_H_

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "console/terminal_output.h"

// Takes over standard input and output, which must both be terminals, and
// installs FetchKeys. Does not touch the screen model: prepare it before
// or after. On failure changes nothing and returns false with `problem`
// set to a one-line message (no newline) for standard error.
bool OpenTerminal(std::string& problem);

// The same on the given descriptors, which must be terminals: for tests
// and benchmarks that drive a pseudo-terminal.
bool OpenTerminalOn(int input, int output, std::string& problem);

// How the screen is drawn from the next presentation on (OutputStyle in
// console/terminal_output.h): set before OpenTerminal, it holds for the run.
void SetOutputStyle(const OutputStyle& style);

// Shows the screen a last time, leaves the alternate screen, shows the
// cursor and restores the terminal's settings and the signal handlers.
// Does nothing when the terminal is not open, so it may be called twice.
void CloseTerminal();

// The write() the backend sends its output through, so that tests and
// benchmarks can count the calls or make them fail.
using TerminalWriter = ssize_t (*)(int fd, const void* bytes, size_t count);
extern TerminalWriter TerminalWrite;

#endif  // NELVAS_CONSOLE_TERMINAL_H_
