// Words between UTF-8 and the table's code page 437 form.
#include "console/text_conversion.h"

#include <gtest/gtest.h>

namespace {

struct ToProgramCase {
  const char* Utf8;     // the word as a list holds it
  std::string Bytes;    // its program form, when it fits
  std::string Problem;  // part of the problem, when it does not
};

const ToProgramCase kToProgramCases[] = {
    {"ĉevalo", "^cevalo", ""},
    {"ĝardeno", "^gardeno", ""},
    {"ĥoro", "^horo", ""},
    {"ĵaŭdo", "^ja\xA3" "do", ""},
    {"ŝipo", "^sipo", ""},
    {"Ĉu", "^Cu", ""},
    {"ĜĤĴŜ", "^G^H^J^S", ""},
    {"Ŭ", "\xA3", ""},  // the code page has no capital, so Ŭ shares byte 163 with ŭ
    {"das Mädchen", "das M\x84" "dchen", ""},
    {"die Straße", "die Stra\xE1" "e", ""},
    {"Äpfel Öl Übung", "\x8Epfel \x99l \x9A" "bung", ""},
    {"café", "caf\x82", ""},
    {"c\xCC\x82" "evalo", "^cevalo", ""},   // c and a combining circumflex
    {"a\xCC\x88", "\x84", ""},              // a and a combining diaeresis
    {"U\xCC\x86", "\xA3", ""},              // U and a combining breve
    {"^cevalo", "^cevalo", ""},             // already in the program's form
    {"борщ", "", "\"б\" (U+0431) has no code page 437 form"},
    {"10 €", "", "(U+20AC) has no code page 437 form"},
    {"a\tb", "", "control character U+0009"},
    {"hund\xF6", "", "not valid UTF-8 (byte 0xF6)"},
    {"x\xCC\x81", "", "combining mark U+0301"},
};

TEST(EsperantoTextTest, ConvertsListWordsToTheTableForm) {
  for (const ToProgramCase& c : kToProgramCases) {
    SCOPED_TRACE(c.Utf8);
    const ProgramText text = ToProgramText(c.Utf8);
    if (c.Problem.empty()) {
      EXPECT_TRUE(text.Fits) << text.Problem;
      EXPECT_EQ(text.Bytes, c.Bytes);
    } else {
      EXPECT_FALSE(text.Fits);
      EXPECT_NE(text.Problem.find(c.Problem), std::string::npos) << text.Problem;
    }
  }
}

TEST(EsperantoTextTest, TurnsTheTableFormBackIntoLetters) {
  const std::pair<std::string, std::string> cases[] = {
      {"^cevalo", "ĉevalo"}, {"^Cu", "Ĉu"},   {"^G^H^J^S", "ĜĤĴŜ"}, {"^g^h^j^s", "ĝĥĵŝ"},
      {"^x", "^x"},          {"a^", "a^"},    {"^^c", "^ĉ"},        {"a\xA3", "aŭ"},
      {"M\x84" "dchen", "Mädchen"},           {"Stra\xE1" "e", "Straße"},
  };
  for (const auto& [bytes, utf8] : cases) {
    SCOPED_TRACE(utf8);
    EXPECT_EQ(FromProgramText(bytes), utf8);
  }
}

TEST(EsperantoTextTest, EveryTableFormSurvivesTheWayOutAndBack) {
  const std::string forms[] = {"^cevalo", "^x^", "a\xA3", "\x84\x94\x81\x8E\x99\x9A\xE1", "^C^G^H^J^S",
                               "100% ^s", "~{}|"};
  for (const std::string& form : forms) {
    SCOPED_TRACE(form);
    const ProgramText back = ToProgramText(FromProgramText(form));
    EXPECT_TRUE(back.Fits) << back.Problem;
    EXPECT_EQ(back.Bytes, form);
  }
}

TEST(EsperantoTextTest, MessagesShowControlCharactersAsEscapes) {
  EXPECT_EQ(PrintableUtf8("ĉevalo"), "ĉevalo");
  EXPECT_EQ(PrintableUtf8("a\x1B[2Jb"), "a\\x1B[2Jb");
  EXPECT_EQ(PrintableUtf8("\xC2\x9B" "1m"), "\\u{009B}1m");
  EXPECT_EQ(PrintableUtf8("hund\xF6"), "hund\\xF6");
  const ProgramText text = ToProgramText("\xC2\x9B");
  EXPECT_EQ(text.Problem, "the control character U+009B has no code page 437 form");
}

TEST(EsperantoTextTest, RawGlyphsKeepTheCircumflexForm) {
  EXPECT_EQ(GlyphsOfBytes("^c\xA3"), "^cú");
  EXPECT_EQ(GlyphsOfBytes("\x01\xE1"), "☺ß");
  const ProgramText back = ToProgramText(GlyphsOfBytes("^c\xA3\x84"));
  EXPECT_EQ(back.Bytes, "^c\xA3\x84");
}

}  // namespace
