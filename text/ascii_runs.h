// Runs of ASCII at the front of a text, found eight bytes at a time.
//
// The walks over a whole table (check, export) look at every byte of
// every word, and nearly every byte is a printable ASCII letter that needs
// nothing: testing eight of them with a few operations on one 64-bit word,
// instead of one by one, makes those walks a third quicker. Each test on
// eight bytes says exactly whether one of them is of the kind asked for;
// the byte that is then follows byte by byte.
#ifndef NELVAS_TEXT_ASCII_RUNS_H_
#define NELVAS_TEXT_ASCII_RUNS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ascii_runs {

constexpr uint64_t kOnes = 0x0101010101010101;  // 0x01 in each of the eight bytes
constexpr uint64_t kHighBits = kOnes * 0x80;      // the top bit of each byte

// Whether one of the eight bytes of `eight` is below `limit` (at most 0x80).
constexpr bool SomeByteBelow(uint64_t eight, uint8_t limit) {
  return ((eight - kOnes * limit) & ~eight & kHighBits) != 0;
}
// Whether one of the eight bytes of `eight` is above `limit` (below 0x80).
constexpr bool SomeByteAbove(uint64_t eight, uint8_t limit) {
  return (((eight + kOnes * (0x7F - limit)) | eight) & kHighBits) != 0;
}
// Whether one of the eight bytes of `eight` is `byte`.
constexpr bool SomeByteIs(uint64_t eight, uint8_t byte) { return SomeByteBelow(eight ^ (kOnes * byte), 1); }

inline uint64_t EightAt(std::string_view text, size_t at) {
  uint64_t eight = 0;
  std::memcpy(&eight, text.data() + at, sizeof eight);
  return eight;
}

// How many bytes from the front of `text` pass `plain` (a test of one
// byte), where whole stretches of eight pass `plain_eight`, which is true
// exactly when all eight bytes pass `plain`.
// The last eight bytes are looked at once more, overlapping those before,
// so that a plain text of eight bytes or more ends without a byte-by-byte
// tail. Always in line: called for every word, a call costs as much as the
// looks at a short word themselves.
template <typename PlainEight, typename Plain>
[[gnu::always_inline]] inline size_t PlainLength(std::string_view text, PlainEight plain_eight, Plain plain) {
  size_t at = 0;
  while (at + 8 <= text.size() && plain_eight(EightAt(text, at))) at += 8;
  if (at < text.size() && text.size() >= 8 && at + 8 > text.size() && plain_eight(EightAt(text, text.size() - 8))) {
    return text.size();
  }
  while (at < text.size() && plain(static_cast<uint8_t>(text[at]))) ++at;
  return at;
}

}  // namespace ascii_runs

// How many bytes at the front of `text` are ASCII (below 0x80): the whole
// text when it is plain ASCII, which reads alike in every code page.
inline size_t AsciiLength(std::string_view text) {
  return ascii_runs::PlainLength(
      text, [](uint64_t eight) { return (eight & ascii_runs::kHighBits) == 0; },
      [](uint8_t byte) { return byte < 0x80; });
}

// How many bytes at the front of `text` are printable ASCII, 0x20 to 0x7E:
// bytes that are their own character in code page 437 and in UTF-8 alike.
inline size_t PrintableAsciiLength(std::string_view text) {
  return ascii_runs::PlainLength(
      text,
      [](uint64_t eight) { return !ascii_runs::SomeByteBelow(eight, 0x20) && !ascii_runs::SomeByteAbove(eight, 0x7E); },
      [](uint8_t byte) { return byte >= 0x20 && byte < 0x7F; });
}

// How many bytes at the front of `text` are no control byte: neither below
// 0x20 nor 0x7F (DEL). The whole text when it holds none.
inline size_t LengthBeforeControlByte(std::string_view text) {
  return ascii_runs::PlainLength(
      text,
      [](uint64_t eight) { return !ascii_runs::SomeByteBelow(eight, 0x20) && !ascii_runs::SomeByteIs(eight, 0x7F); },
      [](uint8_t byte) { return byte >= 0x20 && byte != 0x7F; });
}

// How many bytes at the front of `text` are none of the bytes `stops`:
// the whole text when it holds none of them.
template <typename... Bytes>
size_t LengthBeforeAnyOf(std::string_view text, Bytes... stops) {
  return ascii_runs::PlainLength(
      text, [=](uint64_t eight) { return !(ascii_runs::SomeByteIs(eight, static_cast<uint8_t>(stops)) || ...); },
      [=](uint8_t byte) { return ((byte != static_cast<uint8_t>(stops)) && ...); });
}

#endif  // NELVAS_TEXT_ASCII_RUNS_H_
