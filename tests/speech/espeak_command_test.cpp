// The words as espeak-ng and aspell read them, and espeak-ng's command line.
#include "speech/espeak_command.h"
#include "speech/word_text.h"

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
    EXPECT_EQ(EsperantoAsUtf8(c.Stored), c.Expected);
  }
}

TEST(EspeakCommandTest, GermanComesInUtf8WithoutFillingBlanks) {
  EXPECT_EQ(GermanAsUtf8("H\x84user  "), "Häuser");
  EXPECT_EQ(GermanAsUtf8("Stra\xE1" "e"), "Straße");
  EXPECT_EQ(GermanAsUtf8("   "), "");
}

TEST(EspeakCommandTest, TheTextStandsBehindTheEndOfOptions) {
  EXPECT_EQ(EspeakCommand("eo", "-ĉevalo", ""),
            (std::vector<std::string>{"espeak-ng", "-v", "eo", "-b", "1", "--", "-ĉevalo"}));
  EXPECT_EQ(EspeakCommand("de", "Hund", "out.wav"),
            (std::vector<std::string>{"espeak-ng", "-v", "de", "-b", "1", "-w", "out.wav", "--", "Hund"}));
}

}  // namespace
