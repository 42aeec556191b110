// The words as espeak-ng reads them, and its command line.
#include "speech/espeak_command.h"

#include <gtest/gtest.h>

namespace {

struct VoiceCase {
  std::string Stored;    // a field's text, the blanks that fill it and all
  std::string Expected;  // what the voice gets
};

TEST(EspeakCommandTest, EsperantoComesInUtf8WithoutFillingBlanks) {
  const VoiceCase cases[] = {
      {"^cevalo     ", "ĉevalo"},
      {"^ce^ge^he^je^se\xA3" "e", "ĉeĝeĥeĵeŝeŭe"},
      {"^Cu ^Gi ^Ho ^Ja ^Sa", "Ĉu Ĝi Ĥo Ĵa Ŝa"},
      {"a\xA3to", "aŭto"},
      {"la granda domo   ", "la granda domo"},
      {"      ", ""},
      {"", ""},
      {"^x", "^x"},  // a circumflex before no Esperanto letter stays
  };
  for (const VoiceCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    EXPECT_EQ(EsperantoForVoice(c.Stored), c.Expected);
  }
}

TEST(EspeakCommandTest, GermanComesInUtf8WithoutFillingBlanks) {
  EXPECT_EQ(GermanForVoice("H\x84user  "), "Häuser");
  EXPECT_EQ(GermanForVoice("Stra\xE1" "e"), "Straße");
  EXPECT_EQ(GermanForVoice("   "), "");
}

TEST(EspeakCommandTest, TheTextStandsBehindTheEndOfOptions) {
  EXPECT_EQ(EspeakCommand("eo", "-ĉevalo", ""),
            (std::vector<std::string>{"espeak-ng", "-v", "eo", "-b", "1", "--", "-ĉevalo"}));
  EXPECT_EQ(EspeakCommand("de", "Hund", "out.wav"),
            (std::vector<std::string>{"espeak-ng", "-v", "de", "-b", "1", "-w", "out.wav", "--", "Hund"}));
}

}  // namespace
