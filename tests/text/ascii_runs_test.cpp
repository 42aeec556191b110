// The runs of ASCII found eight bytes at a time end exactly where the
// byte-by-byte definition ends them: every byte value at every place of
// texts shorter than, as long as and longer than the eight bytes tested at once.
#include "text/ascii_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct RunCase {
  const char* Name;                     // which run
  size_t (*Length)(std::string_view);   // the function under test
  bool (*Plain)(uint8_t);               // the definition, byte by byte
};

const RunCase kRunCases[] = {
    {"ASCII", AsciiLength, [](uint8_t byte) { return byte < 0x80; }},
    {"printable ASCII", PrintableAsciiLength, [](uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }},
    {"before a control byte", LengthBeforeControlByte, [](uint8_t byte) { return byte >= 0x20 && byte != 0x7F; }},
    {"before a comma, a quote or a line end",
     [](std::string_view text) { return LengthBeforeAnyOf(text, ',', '"', '\r', '\n'); },
     [](uint8_t byte) { return byte != ',' && byte != '"' && byte != '\r' && byte != '\n'; }},
    {"before a byte beyond ASCII or a NUL",
     [](std::string_view text) { return LengthBeforeAnyOf(text, '\xA3', '\0', '\xFF'); },
     [](uint8_t byte) { return byte != 0xA3 && byte != 0 && byte != 0xFF; }},
};

size_t ByteByByte(const RunCase& run, std::string_view text) {
  size_t at = 0;
  while (at < text.size() && run.Plain(static_cast<uint8_t>(text[at]))) ++at;
  return at;
}

// The bytes the texts are filled with: plain for every run, and those
// next to the limits of one run or another.
constexpr uint8_t kFillers[] = {'a', 0x20, 0x21, 0x7E, 0x7F, 0x80, 0x1F, 0x00, 0xFF, 0x9F, 0xA3, 0x01};

TEST(AsciiRunsTest, EveryByteAtEveryPlaceEndsTheRunWhereItsDefinitionDoes) {
  for (const RunCase& run : kRunCases) {
    SCOPED_TRACE(run.Name);
    for (const uint8_t filler : kFillers) {
      for (size_t length = 0; length <= 27; ++length) {
        const std::string plain(length, static_cast<char>(filler));
        ASSERT_EQ(run.Length(plain), ByteByByte(run, plain)) << "filler " << int(filler) << ", length " << length;
        for (size_t place = 0; place < length; ++place) {
          for (int byte = 0; byte < 256; ++byte) {
            std::string text = plain;
            text[place] = static_cast<char>(byte);
            ASSERT_EQ(run.Length(text), ByteByByte(run, text))
                << "filler " << int(filler) << ", length " << length << ", byte " << byte << " at " << place;
          }
        }
      }
    }
  }
}

// Two bytes that end the run, the later one first within a stretch of eight:
// the run ends at the earlier, whichever stretch each lies in.
TEST(AsciiRunsTest, TheFirstOfTwoEndingBytesEndsTheRun) {
  for (const RunCase& run : kRunCases) {
    SCOPED_TRACE(run.Name);
    for (size_t first = 0; first < 20; ++first) {
      for (size_t second = first + 1; second < 20; ++second) {
        std::string text(20, 'x');
        text[first] = '\x85';
        text[second] = '\x01';
        const size_t expected = ByteByByte(run, text);
        ASSERT_EQ(run.Length(text), expected) << first << ", " << second;
        text[first] = '\x01';
        text[second] = '\x85';
        ASSERT_EQ(run.Length(text), ByteByByte(run, text)) << first << ", " << second;
      }
    }
  }
}

}  // namespace
