// A small program on the terminal backend for the end-to-end tests: it
// shows every glyph and colour, echoes the codes of the keys it reads and
// reads lines and numbers on request, the way the trainer uses the console.
//
//   console_demo [--done-file PATH]
//
// Keys: q ends, b rings the bell, l reads a line, n reads a number, a
// aborts (to see the terminal given back after a crash); the
// codes of the last keys read are shown on row 17, a line's bytes or the
// number on row 19. When the run ends in order (q, end of input, Ctrl-C,
// SIGTERM) and the terminal is given back, "orderly end" is written to the
// done file, so a test can tell an orderly end from a killed process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/screen.h"
#include "console/terminal.h"

namespace {

constexpr int kGlyphRow = 3;    // rows 3..10: the 256 bytes, 32 per row
constexpr int kColourRow = 12;  // text colours 0..15, then backgrounds 0..7
constexpr int kKeysRow = 17;
constexpr int kResultRow = 19;
constexpr int kPromptRow = 21;
constexpr size_t kKeysShown = 16;

void DrawGlyphs() {
  for (int byte = 0; byte < 256; ++byte) {
    MoveCursor(1 + byte % 32, kGlyphRow + byte / 32);
    if (byte == 7 || byte == 8 || byte == 10 || byte == 13) {
      // WriteChar acts on these four; the cell takes the glyph directly.
      TheScreen.Cells[TheScreen.CursorY - 1][TheScreen.CursorX - 1].Glyph = static_cast<uint8_t>(byte);
    } else {
      WriteChar(static_cast<uint8_t>(byte));
    }
  }
}

void DrawColours() {
  MoveCursor(1, kColourRow);
  for (int colour = 0; colour < 16; ++colour) {
    SetTextColour(colour);
    WriteChar('X');
  }
  SetTextColour(kLightGrey);
  MoveCursor(1, kColourRow + 1);
  for (int background = 0; background < 8; ++background) {
    SetBackgroundColour(background);
    WriteChar('Y');
  }
  SetBackgroundColour(kBlack);
  MoveCursor(1, kColourRow + 2);
  SetTextColour(kLightGrey + kBlink);
  WriteText("Presu ian klavon !!!");
  SetTextColour(kBlack);
  SetBackgroundColour(kLightGrey);
  MoveCursor(1, kColourRow + 3);
  WriteText("inverse");
  SetTextColour(kLightGrey);
  SetBackgroundColour(kBlack);
}

// Writes `text` on `row`, blanking the rest of it.
void ShowOnRow(int row, const std::string& text) {
  MoveCursor(1, row);
  WriteText(text.substr(0, kScreenColumns - 1));
  for (int x = CursorColumn(); x < kScreenColumns; ++x) WriteChar(' ');
}

std::string Codes(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) text += " " + std::to_string(c);
  return text;
}

void PromptAt(const char* prompt) {
  ShowOnRow(kPromptRow, prompt);
  MoveCursor(static_cast<int>(std::strlen(prompt)) + 1, kPromptRow);
}

void RunDemo() {
  ShowOnRow(1, "console demo: q ends, b bell, l line, n number");
  DrawGlyphs();
  DrawColours();
  std::string keys;
  PromptAt("> ");
  for (;;) {
    const uint8_t key = ReadKey();
    if (key == 0 && InputEnded()) break;
    keys += static_cast<char>(key);
    if (keys.size() > kKeysShown) keys.erase(0, keys.size() - kKeysShown);
    ShowOnRow(kKeysRow, "keys:" + Codes(keys));
    if (key == 'q') break;
    if (key == 'b') WriteChar(7);
    if (key == 'a') std::abort();
    if (key == 'l') {
      PromptAt("line: ");
      const std::string line = ReadLine();
      ShowOnRow(kResultRow, "line:" + Codes(line));
    } else if (key == 'n') {
      PromptAt("number: ");
      ShowOnRow(kResultRow, "number: " + std::to_string(ReadNumber()));
    }
    PromptAt("> ");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* done_file = nullptr;
  if (argc == 3 && std::strcmp(argv[1], "--done-file") == 0) done_file = argv[2];
  PrepareConsole();
  std::string problem;
  if (!OpenTerminal(problem)) {
    std::fprintf(stderr, "console_demo: %s\n", problem.c_str());
    return 1;
  }
  RunDemo();
  CloseTerminal();
  if (done_file != nullptr) {
    if (FILE* file = std::fopen(done_file, "w")) {
      std::fputs("orderly end\n", file);
      std::fclose(file);
    }
  }
  return 0;
}
