// Words of lists as other programs write them: HTML fields of flash cards,
// the x-system, and lists saved as Latin-1 or code page 437.
#include <gtest/gtest.h>

#include <sstream>

#include "text/x_system.h"
#include "tool/words/html_text.h"
#include "tool/words/letter_spellings.h"
#include "tool/lists/list_encoding.h"
#include "tool/lists/utf16_text.h"

namespace {

// The lines as the list reading holds them: views into the text of the list.
std::vector<std::string_view> ViewsOf(const std::vector<std::string>& lines) {
  // The views point into the strings of `lines`, so that vector must outlive them. The cases below
  // keep their lines in an array that lives as long as the loop.
  return std::vector<std::string_view>(lines.begin(), lines.end());
}

// A break or the end of a div between two texts becomes "; ", several in a row become one, and one
// at the end becomes nothing, so "<div><br></div>" leaves an empty text. Marks that are not closed
// and an entity of an unknown name stay as written.
TEST(HtmlTextTest, ReducesFlashCardFieldsToOneLineOfText) {
  // Some literals are split after a hex escape because \x takes all the hex digits that follow:
  // unsplit, the e after "\xC3\x9F" would be read as part of the escape.
  const std::tuple<const char*, const char*, int> cases[] = {
      {"der Hund", "der Hund", 0},
      {"der Hund<br>die H\xC3\xBCndin", "der Hund; die H\xC3\xBCndin", 0},
      {"der Hund<br/><br />die H\xC3\xBCndin<br>", "der Hund; die H\xC3\xBCndin", 0},
      {"<div>Haus</div><div>Heim</div>", "Haus; Heim", 0},
      {"<b>fett</b> und <span style=\"color: red\">rot</span>", "fett und rot", 0},
      {"Bier&nbsp;&amp;&nbsp;Wein", "Bier & Wein", 0},
      {"&lt;tag&gt; &quot;x&quot; &#39;y&#39; &#x0109;", "<tag> \"x\" 'y' \xC4\x89", 0},
      {"Stra&szlig;e &auml;&Ouml;", "Stra\xC3\x9F" "e \xC3\xA4\xC3\x96", 0},
      {"  viele   Blanks  ", "viele Blanks", 0},
      {"a < b &unknown; c", "a < b &unknown; c", 0},
      {"<div><br></div>", "", 0},
      // Sound references and comments are no part of a word, and are counted.
      {"hundo [sound:hundo.mp3]", "hundo", 1},
      {"[sound:a.mp3]der Hund<!-- aus dem Buch -->", "der Hund", 2},
      {"<!-- <b>alt</b> -->kato", "kato", 1},
      {"der [Hund]", "der [Hund]", 0},
      {"a <!-- not closed", "a <!-- not closed", 0},
      {"[sound:not closed", "[sound:not closed", 0},
  };
  for (const auto& [html, text, dropped] : cases) {
    SCOPED_TRACE(html);
    // Starts from 0 for each case, so the count belongs to this field alone: "[sound:a.mp3]der
    // Hund<!-- aus dem Buch -->" drops one sound and one comment, which makes 2.
    int counted = 0;
    EXPECT_EQ(PlainTextOfHtml(html, counted), text);
    EXPECT_EQ(counted, dropped);
  }
}

// One tag or one entity is enough. The bare signs are not: a blank follows the < in "a < b > c", a
// digit follows it in "<3 & mehr", and in "Tom & Jerry; du" blanks stand between the & and the
// semicolon.
TEST(HtmlTextTest, RecognizesFlashCardHtml) {
  EXPECT_TRUE(LooksLikeHtml("a<br>b"));
  EXPECT_TRUE(LooksLikeHtml("<DIV>a</DIV>"));
  EXPECT_TRUE(LooksLikeHtml("Bier &amp; Wein"));
  EXPECT_TRUE(LooksLikeHtml("&#223;"));
  EXPECT_FALSE(LooksLikeHtml("a < b > c"));
  EXPECT_FALSE(LooksLikeHtml("<3 & mehr"));
  EXPECT_FALSE(LooksLikeHtml("Tom & Jerry; du"));
}

// The case of the letter before the x decides the case of the result, so CX and Cx both give Ĉ. An
// x behind a letter that has no accented form in Esperanto stays, as in "ax".
TEST(XSystemTest, TurnsThePairsIntoTheLetters) {
  const std::pair<const char*, const char*> cases[] = {
      {"cxevalo", "\xC4\x89" "evalo"},
      {"CXevalo Cxevalo", "\xC4\x88" "evalo \xC4\x88" "evalo"},
      {"gxardeno hxoro jxurnalo sxipo auxto", "\xC4\x9D" "ardeno \xC4\xA5" "oro \xC4\xB5" "urnalo \xC5\x9D" "ipo a\xC5\xAD" "to"},
      {"AUXTO", "A\xC5\xAC" "TO"},
      {"taksio", "taksio"},
      {"xx ax x", "xx ax x"},
  };
  for (const auto& [x_system, letters] : cases) {
    SCOPED_TRACE(x_system);
    EXPECT_EQ(FromXSystem(x_system), letters);
    // The x-system must be reported exactly when the conversion changes the word: true for
    // "cxevalo", false for "taksio". The std::string makes this a comparison of the characters;
    // two bare pointers would be compared by address.
    EXPECT_EQ(FindLetterSpellings(x_system).XSystem, std::string(x_system) != letters);
  }
}

// The flags do not exclude each other: "sxch?x" sets three at once, by sx, by ch and by a ? before
// a letter. Letters foreign to Esperanto, such as ü and č, set none.
TEST(LetterSpellingsTest, TellsTheWaysAListWritesTheLetters) {
  struct Case {
    const char* Word;  // an Esperanto word as a list holds it
    bool XSystem;      // cx, ux and so on
    bool HSystem;      // ch, sh, au and so on
    bool LostLetters;  // a "?" where a letter was
    bool Letters;      // ĉ ĝ ĥ ĵ ŝ ŭ themselves
  };
  // HSystem tells that a pair occurs, not that the word is really spelled that way: "flughaveno"
  // is flug and haveno, yet its gh counts. A ? at the end counts in "anta?" but not in "fartas?",
  // where it can be plain punctuation.
  const Case cases[] = {
      {"hundo", false, false, false, false},
      {"\xC4\x89" "evalo a\xC5\xAD" "to", false, false, false, true},
      {"\xC4\x89" "ashundo", false, true, false, true},
      {"A\xC5\xAC" "TO", false, false, false, true},
      {"M\xC3\xBC" "ller \xC4\x8D", false, false, false, false},
      {"cxevalo", true, false, false, false},
      {"AUXTO", true, false, false, false},
      {"chevalo", false, true, false, false},
      {"SHIPO", false, true, false, false},
      {"antau", false, true, false, false},
      {"flughaveno", false, true, false, false},
      {"?evalo", false, false, true, false},
      {"ka?o", false, false, true, false},
      {"anta?", false, false, true, false},
      {"Kiel vi fartas?", false, false, false, false},
      {"\xC4\x89u ne?", false, false, false, true},
      {"?", false, false, false, false},
      {"sxch?x", true, true, true, false},
      // Decomposed, as macOS saves text: the letter and a combining mark.
      {"c\xCC\x82" "evalo", false, false, false, true},
      {"au\xCC\x86", false, false, false, true},
      {"ANTAU\xCC\x86", false, false, false, true},
      {"c\xCC\x82" "ashundo", false, true, false, true},
      {"a\xCC\x82" "to", false, false, false, false},  // a circumflex that makes no letter of Esperanto
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Word);
    const LetterSpellings found = FindLetterSpellings(c.Word);
    EXPECT_EQ(found.XSystem, c.XSystem);
    EXPECT_EQ(found.HSystem, c.HSystem);
    EXPECT_EQ(found.LostLetters, c.LostLetters);
    EXPECT_EQ(found.Letters, c.Letters);
  }
}

// A problem names the first byte that cannot be read and its column, counted from 1. In "M\xE4"
// "dchen" the byte 0xE4 would open a three-byte UTF-8 sequence, but a d follows, so column 2 is at
// fault.
TEST(ListEncodingTest, DecodesLinesOfEachEncoding) {
  struct Case {
    const char* Name;       // what the case shows
    std::string Bytes;      // the line as the list holds it
    ListEncoding Encoding;  // of the list
    std::string Utf8;       // the line decoded
    std::string Problem;    // or why it cannot be
  };
  const Case cases[] = {
      {"UTF-8", "M\xC3\xA4" "dchen\t\xC4\x89", ListEncoding::kUtf8, "M\xC3\xA4" "dchen\t\xC4\x89", ""},
      {"Latin-1 read as UTF-8", "M\xE4" "dchen", ListEncoding::kUtf8, "", "not valid UTF-8 (byte 0xE4 in column 2)"},
      {"Latin-1", "M\xE4" "dchen,Stra\xDF" "e", ListEncoding::kLatin1, "M\xC3\xA4" "dchen,Stra\xC3\x9F" "e", ""},
      {"code page 437", "M\x84" "dchen,a\xA3" "to\t", ListEncoding::kCp437, "M\xC3\xA4" "dchen,a\xC3\xBA" "to\t", ""},
      {"code page 1252", "\x84Hund\x93 \x96 \x80 M\xE4" "dchen", ListEncoding::kCp1252,
       "\xE2\x80\x9EHund\xE2\x80\x9C \xE2\x80\x93 \xE2\x82\xAC M\xC3\xA4" "dchen", ""},
      {"a byte that code page 1252 leaves undefined", "Br\x81" "cke", ListEncoding::kCp1252, "",
       "not valid cp1252 (byte 0x81 in column 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string utf8;
    EXPECT_EQ(DecodeListLine(c.Bytes, c.Encoding, utf8), c.Problem);
    // After a failure the content of `utf8` is left open here; callers get no promise about it
    // from this test.
    if (c.Problem.empty()) {
      EXPECT_EQ(utf8, c.Utf8);
    }
  }
}

TEST(ListEncodingTest, ReadsEncodingNames) {
  // One variable serves all the calls, and each accepted name stands for another encoding than the
  // one it holds. A call that returned true without setting it would therefore fail at the next
  // comparison.
  ListEncoding encoding = ListEncoding::kUtf8;
  EXPECT_TRUE(ReadEncodingName("Latin-1", encoding));
  EXPECT_EQ(encoding, ListEncoding::kLatin1);
  EXPECT_TRUE(ReadEncodingName("CP437", encoding));
  EXPECT_EQ(encoding, ListEncoding::kCp437);
  EXPECT_TRUE(ReadEncodingName("utf-8", encoding));
  EXPECT_EQ(encoding, ListEncoding::kUtf8);
  EXPECT_TRUE(ReadEncodingName("Windows-1252", encoding));
  EXPECT_EQ(encoding, ListEncoding::kCp1252);
  EXPECT_FALSE(ReadEncodingName("cp850", encoding));
}

TEST(ListEncodingTest, NamesOnlyTheEncodingsThatReadTheWholeList) {
  using E = ListEncoding;
  struct Case {
    const char* Name;                // what the case shows
    std::vector<std::string> Lines;  // the list's lines, undecoded
    ListEncoding Tried;              // the encoding that did not read them
    std::vector<ListEncoding> Readers;
  };
  // The order of the readers is part of the expectation. Code page 1252 reads 0xE4 just as Latin-1
  // does and is not listed beside it; it takes Latin-1's place once bytes such as 0x84 and 0x93
  // occur, which are control characters in Latin-1. The zero bytes of UTF-16 rule out all of them.
  const Case cases[] = {
      {"Latin-1 German", {"kato,die Katze", "knabino,das M\xE4" "dchen"}, E::kUtf8, {E::kLatin1, E::kCp437}},
      {"Windows quotes and German", {"hundo,\x84Hund\x93", "knabino,M\xE4" "dchen, S\xFC\xDF" "e"}, E::kUtf8,
       {E::kCp1252, E::kCp437}},
      {"DOS German", {"knabino,das M\x84" "dchen", "strato,die Stra\xE1" "e"}, E::kUtf8, {E::kCp437, E::kCp1252}},
      {"DOS \xFC, a byte Windows leaves undefined", {"ponto,die Br\x81" "cke"}, E::kUtf8, {E::kCp437}},
      {"UTF-8 that cp1252 cannot read", {"\xC4\x9D" "ardeno,der Garten"}, E::kCp1252, {E::kUtf8, E::kCp437}},
      {"UTF-16 without its byte-order mark", {std::string("h\0u\0n\0d\0o\0,\0\xE4\0", 14)}, E::kUtf8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(EncodingsThatRead(ViewsOf(c.Lines), c.Tried), c.Readers);
  }
}

TEST(Utf16TextTest, KnowsOnlyAByteOrderMark) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes: built from a plain literal, "\xFF\xFEh\0" would end before
  // its zero. Half a mark, as in "\xFFh" or a lone 0xFE, and the three-byte mark of UTF-8 name no
  // UTF-16 order.
  const std::pair<std::string, Utf16Order> cases[] = {
      {"\xFF\xFEh\0"s, Utf16Order::kLittleEndian},
      {"\xFE\xFF\0h"s, Utf16Order::kBigEndian},
      {"\xFFh", Utf16Order::kNone},
      {"\xFE", Utf16Order::kNone},
      {"\xEF\xBB\xBFh", Utf16Order::kNone},
      {"", Utf16Order::kNone},
  };
  for (const auto& [bytes, order] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(Utf16MarkOf(bytes), order);
  }
}

// The text before a fault is kept and nothing after it is added: "a\nb" stays, and the c behind
// the half character is not taken. Lines and columns both count from 1, and the column starts
// again after a line end.
TEST(Utf16TextTest, TurnsUtf16IntoUtf8AndNamesTheFirstFault) {
  struct Case {
    const char* Name;   // what the case shows
    std::string Bytes;  // after the byte-order mark
    Utf16Order Order;   // that the mark named
    std::string Utf8;   // the text
    int FaultLine;      // the line of the first fault, 0 for none
    std::string Fault;  // what it is
  };
  // The lengths are given because the bytes hold zeros. The two units 0xD83D and 0xDE00 join to
  // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which is F0 9F 98 80 in UTF-8.
  const Case cases[] = {
      {"little-endian", std::string("\x09\x01" "a\0\r\0\n\0", 8), Utf16Order::kLittleEndian,
       "\xC4\x89" "a\r\n", 0, ""},
      {"big-endian", std::string("\0\xE4\0\n\x01\x6D", 6), Utf16Order::kBigEndian, "\xC3\xA4\n\xC5\xAD", 0, ""},
      {"a character of two units", std::string("\x3D\xD8\x00\xDE", 4), Utf16Order::kLittleEndian,
       "\xF0\x9F\x98\x80", 0, ""},
      {"half a character on line 2", std::string("a\0\n\0b\0\x3D\xD8" "c\0", 10), Utf16Order::kLittleEndian,
       "a\nb", 2, "not valid UTF-16 (the half character 0xD83D in column 2)"},
      {"the second half alone", std::string("\xDE\x00", 2), Utf16Order::kBigEndian, "", 1,
       "not valid UTF-16 (the half character 0xDE00 in column 1)"},
      {"a byte left over", std::string("a\0b", 3), Utf16Order::kLittleEndian, "a", 1,
       "not valid UTF-16 (a byte left over at the end in column 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Utf16Transcript transcript = TranscodeUtf16(c.Bytes, c.Order);
    EXPECT_EQ(transcript.Utf8, c.Utf8);
    EXPECT_EQ(transcript.FaultLine, c.FaultLine);
    EXPECT_EQ(transcript.Fault, c.Fault);
  }
}

}  // namespace
