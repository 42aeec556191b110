/*
 * Decodes UTF-16 into UTF-8 and stops at the first fault, keeping the text before it. The caller
 * finds the byte order with Utf16MarkOf and passes TranscodeUtf16 the bytes after the mark.
 */
#include "tool/lists/utf16_text.h"

#include <cstdio>

#include "text/code_page_437.h"

namespace {

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// Needs two bytes from `at` on. They go through unsigned char so that one above 0x7F does not
// spread its sign bit over the unit.
char32_t UnitAt(std::string_view bytes, size_t at, Utf16Order order) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  const auto second = static_cast<unsigned char>(bytes[at + 1]);
  return order == Utf16Order::kLittleEndian ? char32_t{first} | char32_t{second} << 8
                                            : char32_t{first} << 8 | char32_t{second};
}

std::string Fault(const std::string& what, size_t column) {
  return "not valid UTF-16 (" + what + " in column " + std::to_string(column) + ")";
}

std::string HalfCharacter(char32_t unit) {
  char text[48];
  std::snprintf(text, sizeof text, "the half character 0x%04X", static_cast<unsigned>(unit));
  return text;
}

}  // namespace

Utf16Order Utf16MarkOf(std::string_view start) {
  if (start.size() < 2) return Utf16Order::kNone;
  if (start[0] == '\xFF' && start[1] == '\xFE') return Utf16Order::kLittleEndian;
  if (start[0] == '\xFE' && start[1] == '\xFF') return Utf16Order::kBigEndian;
  return Utf16Order::kNone;
}

Utf16Transcript TranscodeUtf16(std::string_view bytes, Utf16Order order) {
  Utf16Transcript transcript;
  transcript.Utf8.reserve(bytes.size() / 2);
  int line = 1;
  size_t column = 1;
  size_t at = 0;
  for (; at + 1 < bytes.size(); at += 2, ++column) {
    char32_t unit = UnitAt(bytes, at, order);
    if (IsHighSurrogate(unit) && at + 3 < bytes.size() && IsLowSurrogate(UnitAt(bytes, at + 2, order))) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (UnitAt(bytes, at + 2, order) - 0xDC00);
      // Skips the second half; the pair counts as one column.
      at += 2;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      transcript.FaultLine = line;
      transcript.Fault = Fault(HalfCharacter(unit), column);
      return transcript;
    }
    AppendUtf8(transcript.Utf8, unit);
    if (unit == '\n') {
      ++line;
      // The loop's own step makes this 1 for the next character.
      column = 0;
    }
  }
  // The loop takes whole units only, so an odd length leaves one byte here.
  if (at < bytes.size()) {
    transcript.FaultLine = line;
    transcript.Fault = Fault("a byte left over at the end", column);
  }
  return transcript;
}
