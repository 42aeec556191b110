// UTF-8: the one decoder and encoder of both programs.
//
// Only well-formed UTF-8 decodes: a lead byte C2..DF, E0..EF or F0..F4
// followed by its continuation bytes 80..BF, with no overlong form, no
// surrogate (U+D800 to U+DFFF) and nothing past U+10FFFF. Anything else is
// malformed, one byte at a time: a caller that replaces or names bad bytes
// (a message's "\xNN", XML's U+FFFD) does so for each of them and goes on
// with the next byte, which may start a character again.
#ifndef NELVAS_TEXT_UTF8_H_
#define NELVAS_TEXT_UTF8_H_

#include <string>
#include <string_view>

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The bytes of the character that `lead` starts: 1 for ASCII, 2 to 4, or 0
// for a byte that starts none (a continuation byte, C0, C1, F5 and above).
constexpr int Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// 80..BF, a byte that continues a character.
constexpr bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// One character decoded from the front of a text.
struct Utf8Char {
  char32_t CodePoint;  // the decoded character, U+FFFD when malformed
  int Length;          // bytes taken from the input, at least 1
};

// Decodes the character at the front of `text`: its code point and length.
// A malformed or truncated sequence, and an empty text, give U+FFFD with
// length 1. Inline, as the import and the trainer's look-ups decode every
// letter of tens of thousands of words.
inline Utf8Char DecodeUtf8(std::string_view text) {
  constexpr Utf8Char kMalformed{kReplacementCharacter, 1};
  if (text.empty()) return kMalformed;
  const auto lead = static_cast<unsigned char>(text[0]);
  const int length = Utf8SequenceLength(lead);
  if (length == 1) return {lead, 1};
  if (length == 0 || static_cast<int>(text.size()) < length) return kMalformed;
  char32_t code_point = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
    if (!IsUtf8Continuation(next)) return kMalformed;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed.
  const bool overlong = (length == 3 && code_point < 0x800) || (length == 4 && code_point < 0x10000);
  if (overlong || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return kMalformed;
  return {code_point, length};
}

// Writes the UTF-8 of `code_point` (at most U+10FFFF) into `bytes`; returns
// its length, 1 to 4. Constant, so that tables of encoded glyphs are made
// by the compiler.
constexpr int EncodeUtf8(char32_t code_point, char (&bytes)[4]) {
  if (code_point < 0x80) {
    bytes[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code_point >> 6));
    bytes[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (code_point >> 12));
    bytes[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<char>(0xF0 | (code_point >> 18));
  bytes[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  bytes[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

// Appends the UTF-8 of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

#endif  // NELVAS_TEXT_UTF8_H_
