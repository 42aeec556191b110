// Lines of an imported word list: which become pairs, which are skipped,
// which are refused and why, read as the import reads them.
#include "tool/lists/import_line.h"
#include "tool/lists/list_header.h"

#include <gtest/gtest.h>

#include "tool/lists/list_dialect.h"
#include "tool/lists/list_line.h"

namespace {

// The width of F1 comes first, then that of F2, both counted in characters of the stored form.
constexpr WordWidths kWidths{40, 40};
// Given to a level that the line leaves out or leaves empty: "hundo,der Hund,0" becomes the levels
// 0 and 1.
constexpr int kStartLevel = 1;

// Which members count depends on Verdict: words and levels are compared for kPair, Problem for
// kRejected. The empty words and zero levels in the other rows are fillers that no check reads.
struct LineCase {
  const char* Name;         // what the case shows
  std::string Line;         // the line as the list holds it
  char Delimiter;           // of the whole list
  ImportVerdict Verdict;    // what the line gives
  std::string Esperanto;    // F1 as stored, for a pair
  std::string German;       // F2 as stored, for a pair
  int LevelDE;              // F12, for a pair
  int LevelED;              // F21, for a pair
  std::string Problem;      // part of the message, for a refused line
  // It stands last and has a default, so that rows without a surplus column can leave it out.
  bool OtherColumns = false;  // text stands in a column that is not imported (the import tells so)
};

// A line as the import reads it from a plain list of that separator.
ListLine ReadLine(std::string_view line, char separator, const WordWidths& widths, int start_level) {
  // A separator set here takes precedence over what the list says, which is why no list lines are
  // needed to decide the dialect.
  DialectChoices choices;
  choices.Separator = separator;
  ListLineScratch scratch;
  ListLine read;
  // The dialect is decided from an empty list, so no statement or header line can change the
  // columns: they keep their default places, Esperanto, German, F12, F21.
  ReadListLine(line, DecideDialect({}, choices), WordRules{}, widths, start_level, scratch, read);
  return read;
}

// Fills a field of kWidths exactly, so one more letter makes a word too long. It must be defined
// before kLineCases, whose rows are built from it, since objects at namespace scope in one source
// file are initialized in the order they are written.
const std::string k40(40, 'a');

// Expected words are in the table's form: "ŭ" is the byte A3, "ß" is E1 and a circumflex letter
// takes two characters, "^c". Widths apply to that form, so 37 letters and "ĉĉ" are 39 characters
// in the list but 37 + 4 = 41 in the table, one too many for F1. A line counts as empty when all
// its fields are, as in ",,,"; with one word present, as in "hundo,", it is refused instead.
// Levels are a single digit, so "10" is refused.
const LineCase kLineCases[] = {
    {"plain pair", "hundo,der Hund", ',', ImportVerdict::kPair, "hundo", "der Hund", 1, 1, ""},
    {"quoted comma", "\"sed\",\"aber, sondern\"", ',', ImportVerdict::kPair, "sed", "aber, sondern", 1, 1, ""},
    {"levels of an export", "hundo,der Hund,3,7", ',', ImportVerdict::kPair, "hundo", "der Hund", 3, 7, ""},
    {"empty level columns", "hundo,der Hund,,", ',', ImportVerdict::kPair, "hundo", "der Hund", 1, 1, ""},
    {"one level column", "hundo,der Hund,0", ',', ImportVerdict::kPair, "hundo", "der Hund", 0, 1, ""},
    {"empty columns after the levels", "hundo,der Hund,2,2,,", ',', ImportVerdict::kPair, "hundo", "der Hund", 2, 2,
     ""},
    {"CRLF line end", "hundo,der Hund\r", ',', ImportVerdict::kPair, "hundo", "der Hund", 1, 1, ""},
    {"tab separated", "hundo\tder Hund\t4\t5\r", '\t', ImportVerdict::kPair, "hundo", "der Hund", 4, 5, ""},
    {"semicolon separated", "hundo;der Hund", ';', ImportVerdict::kPair, "hundo", "der Hund", 1, 1, ""},
    {"supersigned letters", "ĉevalo,das Pferd", ',', ImportVerdict::kPair, "^cevalo", "das Pferd", 1, 1, ""},
    {"breve u", "aŭto,das Auto", ',', ImportVerdict::kPair, "a\xA3" "to", "das Auto", 1, 1, ""},
    {"umlaut and sharp s", "strato,die Straße", ',', ImportVerdict::kPair, "strato", "die Stra\xE1" "e", 1, 1, ""},
    {"word of exactly the width", k40 + ",x", ',', ImportVerdict::kPair, k40, "x", 1, 1, ""},
    {"empty line", "", ',', ImportVerdict::kEmpty, "", "", 0, 0, ""},
    {"blank line", "   \r", ',', ImportVerdict::kEmpty, "", "", 0, 0, ""},
    {"spreadsheet row of empty cells", ",,,", ',', ImportVerdict::kEmpty, "", "", 0, 0, ""},
    {"empty German word", "hundo,", ',', ImportVerdict::kRejected, "", "", 0, 0, "the German word is empty"},
    {"empty Esperanto word", ",der Hund", ',', ImportVerdict::kRejected, "", "", 0, 0,
     "the Esperanto word is empty"},
    {"quoted blank word", "\" \",\"  \"", ',', ImportVerdict::kRejected, "", "", 0, 0,
     "the Esperanto word is empty"},
    {"one field only", "hundo", ',', ImportVerdict::kRejected, "", "", 0, 0, "only one field"},
    {"too long", k40 + "b,x", ',', ImportVerdict::kRejected, "", "", 0, 0, "is too long: 41 characters"},
    {"circumflex takes two", std::string(19, 'a') + "ĉĉ,x", ',', ImportVerdict::kPair,
     std::string(19, 'a') + "^c^c", "x", 1, 1, ""},
    {"circumflex beyond the width", std::string(37, 'a') + "ĉĉ,x", ',', ImportVerdict::kRejected, "", "", 0, 0,
     "41 characters in the table's form, F1 holds 40"},
    {"German too long", "x," + k40 + "b", ',', ImportVerdict::kRejected, "", "", 0, 0, "F2 holds 40"},
    {"Cyrillic", "bor^cto,борщ", ',', ImportVerdict::kRejected, "", "", 0, 0,
     "the German word \"борщ\": \"б\" (U+0431) has no code page 437 form"},
    {"Latin-1 instead of UTF-8", "knabino,das M\xE4" "dchen", ',', ImportVerdict::kRejected, "", "", 0, 0,
     "not valid UTF-8"},
    {"escape sequence in a word", "hun\x1B[2Jdo,der Hund", ',', ImportVerdict::kRejected, "", "", 0, 0,
     "the Esperanto word \"hun\\x1B[2Jdo\": the control character U+001B"},
    // Glyphs of the code page's control range would be stored as control bytes.
    {"musical note as carriage return", "Note♪ viel,x", ',', ImportVerdict::kRejected, "", "", 0, 0,
     "the Esperanto word \"Note♪ viel\": \"♪\" (U+266A) stands for the control byte 13"},
    {"bullet as bell", "x,Punkt•", ',', ImportVerdict::kRejected, "", "", 0, 0,
     "the German word \"Punkt•\": \"•\" (U+2022) stands for the control byte 7"},
    {"inverse bullet as backspace", "◘,x", ',', ImportVerdict::kRejected, "", "", 0, 0, "control byte 8"},
    {"inverse circle as line feed", "◙,x", ',', ImportVerdict::kRejected, "", "", 0, 0, "control byte 10"},
    {"smiling face as byte 1", "☺,x", ',', ImportVerdict::kRejected, "", "", 0, 0, "control byte 1"},
    {"house as delete", "x,⌂", ',', ImportVerdict::kRejected, "", "", 0, 0, "control byte 127"},
    // Letters of two bytes, among plain letters, take another way through the conversion.
    {"section sign as byte 21", "Paragrafo,der Paragraph § 3", ',', ImportVerdict::kRejected, "", "", 0, 0,
     "the German word \"der Paragraph § 3\": \"§\" (U+00A7) stands for the control byte 21"},
    {"pilcrow as byte 20", "alineo¶,x", ',', ImportVerdict::kRejected, "", "", 0, 0, "control byte 20"},
    {"glyphs of the upper half are letters", "x,ÇÄ½▓", ',', ImportVerdict::kPair, "x", "\x80\x8E\xAB\xB2", 1, 1, ""},
    {"level above 9", "hundo,der Hund,10,1", ',', ImportVerdict::kRejected, "", "", 0, 0,
     "the level F12 \"10\" is not a digit"},
    {"level not a number", "hundo,der Hund,1,x", ',', ImportVerdict::kRejected, "", "", 0, 0, "the level F21 \"x\""},
    // The pair is stored, and the import tells of the column it passed over.
    {"a fifth field", "hundo,der Hund,1,1,Notiz", ',', ImportVerdict::kPair, "hundo", "der Hund", 1, 1, "", true},
    {"quote not closed", "\"hundo,der Hund", ',', ImportVerdict::kRejected, "", "", 0, 0,
     "malformed line: the quote that opens field 1"},
    {"comma list read with tabs", "hundo,der Hund", '\t', ImportVerdict::kRejected, "", "", 0, 0,
     "need a tab between them"},
};

TEST(ImportLineTest, TurnsEachLineIntoAPairOrAReason) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.Name);
    const ListLine read = ReadLine(c.Line, c.Delimiter, kWidths, kStartLevel);
    const ImportedPair& pair = read.Pair;
    // The message is printed on a mismatch, since a pair refused unexpectedly is explained best by
    // its own reason.
    EXPECT_EQ(pair.Verdict, c.Verdict) << pair.Problem;
    // Checked for refused and empty lines as well, where the flag must stay false.
    EXPECT_EQ(read.OtherColumns, c.OtherColumns);
    if (c.Verdict == ImportVerdict::kPair) {
      EXPECT_EQ(pair.Esperanto, c.Esperanto);
      EXPECT_EQ(pair.German, c.German);
      EXPECT_EQ(pair.LevelDE, c.LevelDE);
      EXPECT_EQ(pair.LevelED, c.LevelED);
    }
    if (c.Verdict == ImportVerdict::kRejected) {
      // Part of the message is enough, so its other wording may change. An empty Problem would be
      // found in any text, so a refused row has to name some part, or this check proves nothing.
      EXPECT_NE(pair.Problem.find(c.Problem), std::string::npos) << pair.Problem;
    }
  }
}

// The start level is 0 here, unlike kStartLevel, to show that the argument itself arrives. Empty
// level columns count as missing and take it, while a level written in the line, the 6 below,
// stays.
TEST(ImportLineTest, StartLevelFillsOnlyMissingLevels) {
  EXPECT_EQ(ReadLine("hundo,der Hund", ',', kWidths, 0).Pair.LevelDE, 0);
  EXPECT_EQ(ReadLine("hundo,der Hund,,", ',', kWidths, 0).Pair.LevelED, 0);
  EXPECT_EQ(ReadLine("hundo,der Hund,5,6", ',', kWidths, 0).Pair.LevelED, 6);
}

TEST(ImportLineTest, NarrowFieldsRefuseWhatWiderOnesTake) {
  // "hundo" has 5 characters and "der Hund" 8, so the first pair fits with nothing to spare.
  const WordWidths narrow{5, 8};
  EXPECT_EQ(ReadLine("hundo,der Hund", ',', narrow, 1).Pair.Verdict, ImportVerdict::kPair);
  // "^cevalo" is 7 characters for a field of 5, and "das Pferd" is 9 for a field of 8.
  EXPECT_EQ(ReadLine("^cevalo,das Pferd", ',', narrow, 1).Pair.Verdict, ImportVerdict::kRejected);
  // The Esperanto word fits with 4 characters, so the refusal rests on "die Katze" alone, which
  // has 9 for the 8 of its field.
  EXPECT_EQ(ReadLine("kato,die Katze", ',', narrow, 1).Pair.Verdict, ImportVerdict::kRejected);
}

// A header must name one Esperanto and one German column, in either order and any case. Names it
// does not know are allowed beside those two, and empty columns at the end are passed over, but an
// empty one in between is not. A wrong "yes" would drop a real pair from the import: "vorto,Wort"
// has two words that both name a column, yet no two different languages, and the digits in
// "esperanto,deutsch,1,1" mark it as a pair with its levels.
TEST(ImportLineTest, RecognisesHeaderLines) {
  const std::tuple<const char*, char, bool> cases[] = {
      {"Esperanto,Deutsch", ',', true},
      {"Esperanto\tDeutsch\tD->E\tE->D", '\t', true},
      {"\"esperanto\",\"GERMAN\"", ',', true},
      {"F1;F2;F12;F21", ';', true},
      {"eo,de", ',', true},
      {"hundo,der Hund", ',', false},
      {"Esperanto,das Esperanto", ',', false},  // a pair that looks like a header
      {"Esperanto", ',', false},
      {"Deutsch,Esperanto", ',', true},
      {"Vorto;Traduko", ';', true},
      {"Front\tBack\tTags", '\t', true},
      {"R\xC3\x9C" "CKSEITE,vorderseite", ',', true},
      {"de,eo,F21", ',', true},
      {"Esperanto,Deutsch,,,", ',', true},       // empty columns a spreadsheet added
      {"Esperanto,,Deutsch", ',', false},        // a column without a name
      {"germana,deutsch", ',', false},           // a pair whose words both name German
      {"vorto,Wort", ',', false},                // the same
      {"eo,de,D->E,F12", ',', false},            // a level named twice
      {"D->E,E->D", ',', false},
      {"Esperanto;Deutsch;Beispiel", ';', true},  // a column import does not know
      {"Beispiel;Deutsch;Esperanto", ';', true},
      {"esperanto,deutsch,1,1", ',', false},      // a pair and its levels
      {"hundo;der Hund;Beispiel", ';', false},
  };
  for (const auto& [line, delimiter, header] : cases) {
    SCOPED_TRACE(line);
    // Both results are fresh for each row, so nothing from an earlier line can influence the next.
    // Their content is left to the test after this one.
    std::vector<ColumnRole> roles;
    std::vector<UnknownColumn> unknown;
    EXPECT_EQ(ReadHeaderLine(line, delimiter, roles, unknown), header);
  }
}

TEST(ImportLineTest, NamesTheHeaderColumnsItDoesNotKnow) {
  std::vector<ColumnRole> roles;
  std::vector<UnknownColumn> unknown;
  // The checks below read what this call fills in, so the test stops here if the line is not taken
  // for a header.
  ASSERT_TRUE(ReadHeaderLine("Beispiel;Esperanto;Notiz;Deutsch", ';', roles, unknown));
  // An unknown column still gets a role, kIgnored, so that the index of a role remains the index
  // of its column. Left out, "Esperanto" in the second column would be looked for in the first.
  EXPECT_EQ(roles, (std::vector<ColumnRole>{ColumnRole::kIgnored, ColumnRole::kEsperanto, ColumnRole::kIgnored,
                                            ColumnRole::kGerman}));
  // Must be an ASSERT: the lines below index two elements, and going on with fewer would read past
  // the end of the vector.
  ASSERT_EQ(unknown.size(), 2u);
  // Columns are counted from 1 here, as a user counts them, while the index into roles starts at
  // 0: "Notiz" is column 3 and roles[2].
  EXPECT_EQ(unknown[0].Column, 1u);
  EXPECT_EQ(unknown[0].Name, "Beispiel");
  EXPECT_EQ(unknown[1].Column, 3u);
  EXPECT_EQ(unknown[1].Name, "Notiz");
}

// The mark is three bytes long and is removed as a whole or not at all; its first two bytes alone
// stay part of the text.
TEST(ImportLineTest, DropsTheByteOrderMarkOnly) {
  EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB\xBFhundo,der Hund"), "hundo,der Hund");
  EXPECT_EQ(WithoutByteOrderMark("hundo,der Hund"), "hundo,der Hund");
  EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB"), "\xEF\xBB");
}

}  // namespace
