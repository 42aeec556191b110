// The one UTF-8 decoder and encoder: every malformed form is malformed one
// byte at a time, and every code point goes there and back.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tries the decoder on a table of fronts, then the encoder and decoder together on every code
// point, then the two byte classifiers on all 256 byte values. The table holds the malformed
// forms, which the round trip cannot reach because it only feeds the decoder what AppendUtf8
// wrote. A malformed front is expected to give U+FFFD and length 1, so a reader that advances by
// Length resumes at the very next byte.
struct DecodeCase {
  const char* Name;     // what the case shows
  std::string Bytes;    // the text
  char32_t CodePoint;   // what the front decodes to
  int Length;           // and how many bytes it takes
};

// Length tells a real U+FFFD from a failure: EF BF BD takes 3 bytes, a malformed front 1. The
// empty text also answers 1, so a loop that adds Length has to test for the end first.
const DecodeCase kDecodeCases[] = {
    {"ASCII", "a", U'a', 1},
    {"NUL", std::string("\0", 1), 0, 1},
    {"two bytes", "\xC4\x89", 0x0109, 2},
    {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
    {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
    {"the last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
    {"U+FFFD itself", "\xEF\xBF\xBD", 0xFFFD, 3},
    {"empty", "", 0xFFFD, 1},
    {"a continuation byte alone", "\x80", 0xFFFD, 1},
    {"C0 and C1 start nothing (overlong ASCII)", "\xC0\xAF", 0xFFFD, 1},
    {"C1", "\xC1\xBF", 0xFFFD, 1},
    {"an overlong three-byte form", "\xE0\x80\xAF", 0xFFFD, 1},
    {"an overlong four-byte form", "\xF0\x82\x82\xAC", 0xFFFD, 1},
    {"a surrogate", "\xED\xA0\x80", 0xFFFD, 1},
    {"the last surrogate", "\xED\xBF\xBF", 0xFFFD, 1},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1},
    {"F5 starts nothing", "\xF5\x80\x80\x80", 0xFFFD, 1},
    {"cut short", "\xE2\x82", 0xFFFD, 1},
    {"a continuation missing", "\xE2\x82x", 0xFFFD, 1},
    {"FF", "\xFF", 0xFFFD, 1},
};

TEST(Utf8Test, DecodesOnlyWellFormedSequences) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.Name);
    const Utf8Char decoded = DecodeUtf8(c.Bytes);
    EXPECT_EQ(decoded.CodePoint, c.CodePoint);
    EXPECT_EQ(decoded.Length, c.Length);
  }
}

TEST(Utf8Test, EveryCodePointGoesThereAndBack) {
  for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
    // Surrogates have no UTF-8 form; the table above expects them refused.
    if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
    std::string bytes;
    AppendUtf8(bytes, code_point);
    // ASSERT ends the test at the first bad code point instead of reporting up to a million.
    ASSERT_EQ(static_cast<int>(bytes.size()), Utf8SequenceLength(static_cast<unsigned char>(bytes[0])));
    const Utf8Char decoded = DecodeUtf8(bytes);
    ASSERT_EQ(decoded.CodePoint, code_point);
    ASSERT_EQ(decoded.Length, static_cast<int>(bytes.size()));
  }
}

TEST(Utf8Test, SequenceLengthsByTheirLeadByte) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    // The lead byte is judged alone: 0xC1 gives 0 and 0xC2 gives 2, while 0xE0 gives 3 even though
    // E0 80 AF is malformed.
    const int expected = byte < 0x80 ? 1 : byte < 0xC2 ? 0 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : byte < 0xF5 ? 4 : 0;
    EXPECT_EQ(Utf8SequenceLength(static_cast<unsigned char>(byte)), expected);
    EXPECT_EQ(IsUtf8Continuation(static_cast<unsigned char>(byte)), byte >= 0x80 && byte < 0xC0);
  }
}

}  // namespace
