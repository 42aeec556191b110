// Text between UTF-8 and the program's form: list words, typed letters
// with combining marks, names shown on screen.
#include "text/text_conversion.h"

#include <gtest/gtest.h>

#include <cstring>

#include "text/code_page_437.h"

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
    {"\xC3\xA9\xCC\x81", "", "combining mark U+0301"},  // é and one more acute
    {"\xC3\xBC" "be\xCC\x88" "r", "\x81" "b\x89" "r", ""},  // a letter of two bytes, and e with a mark
    {"\xCE\x8F", "", "(U+038F) has no code page 437 form"},
    {"\xCE\xB2" "eta", "\xE1" "eta", ""},                // Greek beta, typed for sharp s
    {"\xC2\xA7" "1", "\x15" "1", ""},                    // the glyph of byte 21 is that byte
    {"\xC2\x85", "", "control character U+0085"},
};

TEST(TextConversionTest, ConvertsListWordsToTheTableForm) {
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

// Runs of printable ASCII are taken eight bytes at a look: any one byte
// that is not printable ASCII, wherever in the word it lies, stops the run
// there, and the word then fits only as far as that byte has a form.
TEST(TextConversionTest, EveryByteIsSeenWhereverItLiesInARunOfAscii) {
  const std::string plain = "abcdefghijklmnopqrstu";
  for (size_t place = 0; place < plain.size(); ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string word = plain;
      word[place] = static_cast<char>(byte);
      SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(place));
      const ProgramText text = ToProgramText(word);
      const bool printable = byte >= 0x20 && byte < 0x7F;
      EXPECT_EQ(text.Fits, printable) << text.Problem;
      if (printable) {
        EXPECT_EQ(text.Bytes, word);
      }
    }
  }
}

TEST(TextConversionTest, TurnsTheTableFormBackIntoLetters) {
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

TEST(TextConversionTest, EveryTableFormSurvivesTheWayOutAndBack) {
  const std::string forms[] = {"^cevalo", "^x^", "a\xA3", "\x84\x94\x81\x8E\x99\x9A\xE1", "^C^G^H^J^S",
                               "100% ^s", "~{}|"};
  for (const std::string& form : forms) {
    SCOPED_TRACE(form);
    const ProgramText back = ToProgramText(FromProgramText(form));
    EXPECT_TRUE(back.Fits) << back.Problem;
    EXPECT_EQ(back.Bytes, form);
  }
}

TEST(TextConversionTest, MessagesShowControlCharactersAsEscapes) {
  EXPECT_EQ(PrintableUtf8("ĉevalo"), "ĉevalo");
  EXPECT_EQ(PrintableUtf8("a\x1B[2Jb"), "a\\x1B[2Jb");
  EXPECT_EQ(PrintableUtf8("\xC2\x9B" "1m"), "\\u{009B}1m");
  EXPECT_EQ(PrintableUtf8("hund\xF6"), "hund\\xF6");
  const ProgramText text = ToProgramText("\xC2\x9B");
  EXPECT_EQ(text.Problem, "the control character U+009B has no code page 437 form");
}

TEST(TextConversionTest, RawGlyphsKeepTheCircumflexForm) {
  EXPECT_EQ(GlyphsOfBytes("^c\xA3"), "^cú");
  EXPECT_EQ(GlyphsOfBytes("\x01\xE1"), "☺ß");
  const ProgramText back = ToProgramText(GlyphsOfBytes("^c\xA3\x84"));
  EXPECT_EQ(back.Bytes, "^c\xA3\x84");
}

// The line input's composition and the tool's are one: a letter typed
// before a mark gives what the same letter and mark in a list give.
TEST(TextConversionTest, AMarkAfterTheLastLetterGivesTheListWordsForm) {
  const struct {
    const char* Text;  // in the program's form, the bare letter last
    char32_t Mark;
    const char* Ending;  // the bytes that replace the last one; empty: none
  } cases[] = {
      {"fis", 0x0302, "^s"}, {"S", 0x0302, "^S"}, {"a", 0x0306, ""}, {"au", 0x0306, "\xA3"},
      {"U", 0x0306, "\xA3"}, {"Ma", 0x0308, "\x84"}, {"e", 0x0301, "\x82"}, {"c", 0x0327, "\x87"},
      {"", 0x0302, ""}, {"x", 0x0302, ""}, {"^s", 0x0302, ""}, {"^C", 0x0327, ""}, {"^a", 0x0302, "\x83"},
      {"\x84", 0x0308, ""}, {"o", 0x0304, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " with U+" + std::to_string(static_cast<int>(c.Mark)));
    const std::string ending = ComposedEnding(c.Text, c.Mark);
    EXPECT_EQ(ending, c.Ending);
    if (ending.empty()) continue;
    std::string utf8 = FromProgramText(std::string_view(c.Text).substr(0, std::strlen(c.Text) - 1)) +
                       c.Text[std::strlen(c.Text) - 1];
    AppendUtf8(utf8, c.Mark);
    const std::string bytes = std::string(c.Text).substr(0, std::strlen(c.Text) - 1) + ending;
    EXPECT_EQ(ToProgramText(utf8).Bytes, bytes);
  }
}

TEST(TextConversionTest, MarksThatComposeHaveAPlaceAndOthersNone) {
  for (int place = 0; place < kComposingMarkCount; ++place) {
    EXPECT_EQ(ComposingMarkIndex(kComposingMarks[place]), place);
  }
  EXPECT_EQ(ComposingMarkIndex(0x0304), -1);  // macron: no letter of the program has it
  EXPECT_EQ(ComposingMarkIndex('s'), -1);
  EXPECT_TRUE(IsCombiningMark(0x0304));
}

TEST(TextConversionTest, ShownTextHasAQuestionMarkForWhatHasNoForm) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\xC5\xADto", "a\xA3to"},            // ŭ, which the screen shows as ú
      {"\xC5\xAC", "\xA3"},                  // Ŭ
      {"\xC4\x89" "evaloj", "^cevaloj"},     // ĉ
      {"c\xCC\x82" "evaloj", "^cevaloj"},    // c and a combining circumflex
      {"W\xC3\xB6rter-\xE2\x82\xAC", "W\x94rter-?"},
      {"x\xCC\x82", "x?"},                    // a mark that composes nothing
      {"a\x1B" "b\xF6", "a?b?"},              // a control character, a malformed byte
      {"\xE2\x98\xBA", "\x01"},             // a glyph of the control range is its byte
  };
  for (const auto& [utf8, shown] : cases) {
    SCOPED_TRACE(utf8);
    EXPECT_EQ(ProgramTextShown(utf8), shown);
  }
}

}  // namespace
