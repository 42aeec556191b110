// Word lists saved as UTF-16, what Notepad and spreadsheets call "Unicode":
// two bytes a character (four for those beyond the Basic Multilingual
// Plane), in the order that the byte-order mark at the start names. A list
// is read as UTF-16 only by that mark, FF FE (little-endian) or FE FF
// (big-endian); neither pair starts a line of UTF-8, Latin-1 or code page
// 1252 text that a word list would hold. (One without the mark is told by
// its zero bytes and refused with the reason: list_kind.h.)
#ifndef NELVAS_TOOL_LISTS_UTF16_TEXT_H_
#define NELVAS_TOOL_LISTS_UTF16_TEXT_H_

#include <string>
#include <string_view>

enum class Utf16Order {
  kNone,          // no UTF-16 byte-order mark
  kLittleEndian,  // FF FE
  kBigEndian      // FE FF
};

// The UTF-16 byte-order mark that `start`, the first bytes of a list,
// begins with; kNone when it begins otherwise. A mark is two bytes long.
Utf16Order Utf16MarkOf(std::string_view start);

// UTF-16 text turned into UTF-8.
struct Utf16Transcript {
  std::string Utf8;   // the text, up to the first fault
  int FaultLine = 0;  // the line (from 1) of the first fault, 0 when there is none
  std::string Fault;  // what it is: "not valid UTF-16 (...)"
};

Utf16Transcript TranscodeUtf16(std::string_view bytes, Utf16Order order);

#endif  // NELVAS_TOOL_LISTS_UTF16_TEXT_H_
