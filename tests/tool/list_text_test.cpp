// Words of lists as other programs write them: HTML fields of flash cards,
// the x-system, and lists saved as Latin-1 or code page 437.
#include <gtest/gtest.h>

#include "text/x_system.h"
#include "tool/lists/html_text.h"
#include "tool/lists/list_encoding.h"

namespace {

// Each row is a field and the one line it must become. A line break or the end of a block turns
// into "; ", but a run of them gives one separator and none is left at either end: "der
// Hund<br/><br />die Hündin<br>" has three breaks and yields a single "; ". Inline tags such as
// <b> vanish without a separator. A lone "<" and an entity with an unknown name stay as they were
// written.
TEST(HtmlTextTest, ReducesFlashCardFieldsToOneLineOfText) {
  const std::pair<const char*, const char*> cases[] = {
      {"der Hund", "der Hund"},
      {"der Hund<br>die H\xC3\xBCndin", "der Hund; die H\xC3\xBCndin"},
      {"der Hund<br/><br />die H\xC3\xBCndin<br>", "der Hund; die H\xC3\xBCndin"},
      {"<div>Haus</div><div>Heim</div>", "Haus; Heim"},
      {"<b>fett</b> und <span style=\"color: red\">rot</span>", "fett und rot"},
      {"Bier&nbsp;&amp;&nbsp;Wein", "Bier & Wein"},
      {"&lt;tag&gt; &quot;x&quot; &#39;y&#39; &#x0109;", "<tag> \"x\" 'y' \xC4\x89"},
      {"Stra&szlig;e &auml;&Ouml;", "Stra\xC3\x9F" "e \xC3\xA4\xC3\x96"},
      {"  viele   Blanks  ", "viele Blanks"},
      {"a < b &unknown; c", "a < b &unknown; c"},
      {"<div><br></div>", ""},
  };
  for (const auto& [html, text] : cases) {
    SCOPED_TRACE(html);
    EXPECT_EQ(PlainTextOfHtml(html), text);
  }
}

// Single characters of markup must not be enough, or plain words would lose text to the HTML
// reading. "Tom & Jerry; du" holds an ampersand and a later semicolon, yet the blank after "&"
// keeps it from being an entity, and in "<3 & mehr" no tag name follows the "<".
TEST(HtmlTextTest, RecognizesFlashCardHtml) {
  EXPECT_TRUE(LooksLikeHtml("a<br>b"));
  EXPECT_TRUE(LooksLikeHtml("<DIV>a</DIV>"));
  EXPECT_TRUE(LooksLikeHtml("Bier &amp; Wein"));
  EXPECT_TRUE(LooksLikeHtml("&#223;"));
  EXPECT_FALSE(LooksLikeHtml("a < b > c"));
  EXPECT_FALSE(LooksLikeHtml("<3 & mehr"));
  EXPECT_FALSE(LooksLikeHtml("Tom & Jerry; du"));
}

TEST(XSystemTest, TurnsThePairsIntoTheLetters) {
  // The literals are split after an escape such as "\x89" because a hex escape takes in every hex
  // digit that follows; the "e" of "evalo" would otherwise become part of it.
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
    // The expected answer is derived from the row: a pair is held exactly where the conversion
    // changes the text. One side is made a std::string so that characters are compared, not two
    // pointers.
    EXPECT_EQ(HoldsXSystemPair(x_system), std::string(x_system) != letters);
  }
}

// DecodeListLine returns the problem, empty on success, and hands the decoded line back through
// its last argument.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string utf8;
    EXPECT_EQ(DecodeListLine(c.Bytes, c.Encoding, utf8), c.Problem);
    // After a problem the content of utf8 is left open, so it is compared for lines that decode.
    if (c.Problem.empty()) {
      EXPECT_EQ(utf8, c.Utf8);
    }
  }
}

TEST(ListEncodingTest, ReadsEncodingNames) {
  // Each name read below differs in encoding from the value held before it, so a call that
  // returned true without writing its result would fail the next comparison.
  ListEncoding encoding = ListEncoding::kUtf8;
  EXPECT_TRUE(ReadEncodingName("Latin-1", encoding));
  EXPECT_EQ(encoding, ListEncoding::kLatin1);
  EXPECT_TRUE(ReadEncodingName("CP437", encoding));
  EXPECT_EQ(encoding, ListEncoding::kCp437);
  EXPECT_TRUE(ReadEncodingName("utf-8", encoding));
  EXPECT_EQ(encoding, ListEncoding::kUtf8);
  EXPECT_FALSE(ReadEncodingName("cp1252", encoding));
}

}  // namespace
