#include "shell/level_prompt.h"

#include <cstdint>

#include "console/screen.h"

int AskLevel(const char* prompt, bool echo_level) {
  WriteText(prompt);
  DiscardWaitingKeys();
  // A function key gives 0 here and cancels like any other non-digit; its
  // scan code stays queued until the menu discards it, so it never counts
  // as a digit. The end of input gives 0 too.
  const uint8_t key = ReadKey();
  if (key < '0' || key > '9') return -1;
  if (echo_level) {
    WriteChar(key);
    EndLine();
  }
  return key - '0';
}
