// The screen model: writing, scrolling and clearing inside the window, and
// line and number input on top of the key queue.
#include <cctype>
#include <climits>

#include "console/screen.h"

#include "console/key_decoder.h"
#include "text/text_conversion.h"

Screen TheScreen;

namespace {

bool NoKeysEver(bool) { return false; }

uint8_t AttributeOf(int text, int background) {
  return static_cast<uint8_t>((text & 0x8F) | ((background & 0x07) << 4));
}

void FillRow(int row, int left, int right) {
  for (int x = left; x <= right; ++x) {
    TheScreen.Cells[row - 1][x - 1] = {' ', TheScreen.Colour};
  }
}

void ScrollWindowUp() {
  Screen& s = TheScreen;
  for (int y = s.WindowTop; y < s.WindowBottom; ++y) {
    for (int x = s.WindowLeft; x <= s.WindowRight; ++x) {
      s.Cells[y - 1][x - 1] = s.Cells[y][x - 1];
    }
  }
  FillRow(s.WindowBottom, s.WindowLeft, s.WindowRight);
}

void LineDown() {
  if (TheScreen.CursorY < TheScreen.WindowBottom) {
    ++TheScreen.CursorY;
  } else {
    ScrollWindowUp();
  }
}

void PutGlyph(uint8_t c) {
  Screen& s = TheScreen;
  s.Cells[s.CursorY - 1][s.CursorX - 1] = {c, s.Colour};
  if (++s.CursorX > s.WindowRight) {
    s.CursorX = s.WindowLeft;
    LineDown();
  }
}

// Makes sure at least one key is queued; false when input has ended.
bool AwaitKey() {
  while (TheScreen.Keys.empty()) {
    if (TheScreen.InputEnded) return false;
    if (!FetchKeys(true)) TheScreen.InputEnded = true;
  }
  return true;
}

// Takes the next key; false when none will come.
bool TakeKey(uint8_t& key) {
  if (!AwaitKey()) return false;
  key = TheScreen.Keys.front();
  TheScreen.Keys.pop_front();
  return true;
}

// Takes in whatever has arrived without waiting.
void CollectArrivedKeys() {
  if (!TheScreen.InputEnded && !FetchKeys(false)) TheScreen.InputEnded = true;
}

void EraseLastEcho() {
  Screen& s = TheScreen;
  if (s.CursorX > s.WindowLeft) {
    --s.CursorX;
  } else if (s.CursorY > s.WindowTop) {
    // The echo had wrapped onto this line: take back across the edge.
    s.CursorX = s.WindowRight;
    --s.CursorY;
  }
  s.Cells[s.CursorY - 1][s.CursorX - 1] = {' ', s.Colour};
}

// A combining mark typed after a letter makes the letter it stands for,
// in place of the bare letter; a mark that makes no letter of the
// program's form rings the bell, as a character without a form does.
void JoinMarkToLastLetter(std::string& line, char32_t mark) {
  const std::string ending = ComposedEnding(line, mark);
  if (ending.empty() || line.size() - 1 + ending.size() > kLongestLine) {
    WriteChar(7);
    return;
  }
  line.pop_back();
  EraseLastEcho();
  for (const char byte : ending) {
    line += byte;
    WriteChar(static_cast<uint8_t>(byte));
  }
}

// A whole number in its entirety: optional sign and digits, held at the
// limits of long long when too long.
long long ParseWholeNumber(std::string_view token) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (i == token.size()) return 0;
  long long value = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return 0;
    const int digit = token[i] - '0';
    if (value > (LLONG_MAX - digit) / 10) {
      value = LLONG_MAX;
    } else {
      value = value * 10 + digit;
    }
  }
  return negative ? -value : value;
}

}  // namespace

KeyFetcher FetchKeys = NoKeysEver;
ScreenPresenter PresentScreen = [] {};

namespace {
// The screen starts prepared, so that output before PrepareConsole lands
// in a valid window instead of outside the cells.
const bool kScreenStartsPrepared = (PrepareConsole(), true);
}  // namespace

void PrepareConsole() {
  Screen& s = TheScreen;
  s.Colour = AttributeOf(kLightGrey, kBlack);
  s.WindowLeft = 1;
  s.WindowTop = 1;
  s.WindowRight = kScreenColumns;
  s.WindowBottom = kScreenRows;
  for (int y = 1; y <= kScreenRows; ++y) FillRow(y, 1, kScreenColumns);
  s.CursorX = 1;
  s.CursorY = 1;
  s.BellsRung = 0;
  s.Keys.clear();
  s.InputEnded = false;
  s.ReadingLine = false;
}

void PushKey(uint8_t key) { TheScreen.Keys.push_back(key); }

void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom) {
    return;
  }
  Screen& s = TheScreen;
  s.WindowLeft = left;
  s.WindowTop = top;
  s.WindowRight = right;
  s.WindowBottom = bottom;
  s.CursorX = left;
  s.CursorY = top;
}

void ClearWindow() {
  Screen& s = TheScreen;
  for (int y = s.WindowTop; y <= s.WindowBottom; ++y) FillRow(y, s.WindowLeft, s.WindowRight);
  s.CursorX = s.WindowLeft;
  s.CursorY = s.WindowTop;
}

void MoveCursor(int column, int row) {
  Screen& s = TheScreen;
  const int x = s.WindowLeft + column - 1;
  const int y = s.WindowTop + row - 1;
  if (column < 1 || row < 1 || x > s.WindowRight || y > s.WindowBottom) return;
  s.CursorX = x;
  s.CursorY = y;
}

int CursorColumn() { return TheScreen.CursorX - TheScreen.WindowLeft + 1; }
int CursorRow() { return TheScreen.CursorY - TheScreen.WindowTop + 1; }

void SetTextColour(int colour) {
  TheScreen.Colour = static_cast<uint8_t>((TheScreen.Colour & 0x70) | (colour & 0x8F));
}

void SetBackgroundColour(int colour) {
  TheScreen.Colour = static_cast<uint8_t>((TheScreen.Colour & 0x8F) | ((colour & 0x07) << 4));
}

void WriteChar(uint8_t c) {
  Screen& s = TheScreen;
  switch (c) {
    case 7:
      ++s.BellsRung;
      break;
    case 8:
      if (s.CursorX > s.WindowLeft) --s.CursorX;
      break;
    case 10:
      LineDown();
      break;
    case 13:
      s.CursorX = s.WindowLeft;
      break;
    default:
      PutGlyph(c);
  }
}

void WriteText(std::string_view text) {
  for (char c : text) WriteChar(static_cast<uint8_t>(c));
}

void WriteNumber(long long value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  WriteText(digits);
}

void EndLine() {
  WriteChar(13);
  WriteChar(10);
}

namespace {

// Marks the screen as reading a line while it lives, on every way out.
struct ReadingLineMark {
  ReadingLineMark() { TheScreen.ReadingLine = true; }
  ~ReadingLineMark() { TheScreen.ReadingLine = false; }
};

}  // namespace

std::string ReadLine() {
  const ReadingLineMark reading;
  std::string line;
  uint8_t key = 0;
  while (TakeKey(key)) {
    if (key == kKeyExtended) {
      // A function or cursor key is passed over: no editing keys here.
      const uint8_t scan = ReadKey();
      if (scan >= kScanFirstMark && scan < kScanFirstMark + kComposingMarkCount) {
        JoinMarkToLastLetter(line, kComposingMarks[scan - kScanFirstMark]);
      }
    } else if (key == kKeyEnter) {
      EndLine();
      return line;
    } else if (key == kKeyBackspace) {
      if (!line.empty()) {
        line.pop_back();
        EraseLastEcho();
      }
    } else if (key >= 32 && key != 127 && line.size() < kLongestLine) {
      // 127 is DEL, a control byte like those below 32: a typed line (a
      // word to store, a name) never holds one.
      line += static_cast<char>(key);
      WriteChar(key);
    }
  }
  return line;
}

long long ReadNumber() {
  for (;;) {
    const std::string line = ReadLine();
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos) {
      const size_t end = line.find(' ', start);
      return ParseWholeNumber(std::string_view(line).substr(start, end - start));
    }
    if (InputEnded()) return 0;
  }
}

uint8_t ReadKey() {
  uint8_t key = 0;
  TakeKey(key);
  return key;
}

void DiscardWaitingKeys() {
  CollectArrivedKeys();
  TheScreen.Keys.clear();
}

bool InputEnded() { return TheScreen.InputEnded && TheScreen.Keys.empty(); }
