/*
 * Drives LookUpWords with typed search texts and checks which records it finds, how it pages them
 * and what ends it; FoldCase, which makes letters comparable regardless of case, is tested on its
 * own first. A look-up is a loop of prompt, search and result pages, so the scripts must also hold
 * a key for each page wait and a closing "#" line, unless Esc or the end of input stops it. Result
 * pages are gone by the time LookUpWords returns normally, so they are judged from the pictures
 * taken while it waited for a key.
 */
#include <gtest/gtest.h>

#include "console/screen.h"
#include "maintenance/maintenance.h"
#include "shell/shell_state.h"
#include "tests/maintenance/maintenance_test_util.h"
#include "tests/support/console_script.h"
#include "text/text_conversion.h"

namespace {

const std::string kPromptD = "Enmetu fontvorto (a\xA3 # por fini) D: ";
const std::string kKeyPrompt = "Presu ian klavon !!!";

// The words put the same text at the start, in the middle and at the end of a field, and include a
// stored "#", a caret letter and umlauts in both cases. The literal "\x9A" "ber" is split because
// b and e are hex digits and would otherwise be read as part of the escape.
std::vector<WordPair> Dictionary() {
  return {
      {"hundo", "Hund", "1", "1"},       {"hundoj", "Hunde", "1", "1"},   {"domo", "Haus", "1", "1"},
      {"muso", "Maus", "1", "1"},        {"domoj", "H\x84user", "1", "1"}, {"la hundo", "der Hund", "1", "1"},
      {"hundo de", "Hund der", "1", "1"}, {"kato#", "Kat#ze", "1", "1"},  {"^cevalo", "Pferd", "1", "1"},
      {"\x9A" "ber", "\x9A" "ber", "1", "1"},
  };
}

// The words shown as bars on the screen, top to bottom.
std::vector<std::string> BarsOnScreen(const std::vector<std::string>& lines,
                                      const std::vector<std::string>& colours) {
  std::vector<std::string> bars;
  for (size_t row = 0; row < lines.size(); ++row) {
    // The colour of the first column alone decides whether a row is a bar, so the two vectors must
    // describe the same rows.
    if (colours[row][0] == 'r') bars.push_back(lines[row]);
  }
  return bars;
}

class LookUpWordsTest : public ::testing::Test {
 protected:
  void SetUp() override { StartConsoleScript(); }
  void TearDown() override {
    StopCountingFileCalls();
    CloseTable(TheTable);
  }
};

TEST(FoldCaseTest, CapitalisesOnlyAToZAndTheUmlauts) {
  struct Case {
    std::string text;
    std::string folded;
  };
  // The second row holds the direct neighbours of the ranges A to Z and a to z, where a bound that
  // is off by one would show. The row with a zero byte checks that folding goes by length and does
  // not stop there.
  const Case cases[] = {
      {"abcxyz", "ABCXYZ"},
      {"ABC@[`{~", "ABC@[`{~"},
      {"\x84\x94\x81", "\x8E\x99\x9A"},       // ä ö ü
      {"\x8E\x99\x9A", "\x8E\x99\x9A"},       // Ä Ö Ü stay
      {"\xE1\x82\xA3^c", "\xE1\x82\xA3^C"},  // ß é ú stay, ^c becomes ^C
      {std::string("a\0b", 3), std::string("A\0B", 3)},
      {"\x7F\x80\xFF", "\x7F\x80\xFF"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FoldCase(c.text), c.folded);
  }
}

// D searches only the German words and E only the Esperanto ones, so "haus" finds nothing under E.
// The text may stand anywhere in the word. "der " finds "der Hund" but not "Hund der": the blanks
// that fill up the field do not count as part of the word.
TEST_F(LookUpWordsTest, FindsTheTypedTextInTheAskedWordRegardlessOfCase) {
  struct Case {
    char key;
    std::string typed;
    std::vector<std::string> found;  // the bars, in record order
  };
  const Case cases[] = {
      {'D', "hund", {"Hund", "Hunde", "der Hund", "Hund der"}},
      {'D', "aus", {"Haus", "Maus"}},
      {'D', "h\x84user", {"H\x84user"}},
      {'D', "H\x8EUSER", {"H\x84user"}},
      {'D', "der ", {"der Hund"}},
      {'D', "kat", {"Kat#ze"}},
      {'D', "\x81" "BER", {"\x9A" "ber"}},
      {'E', "HUNDO", {"hundo", "hundoj", "la hundo", "hundo de"}},
      {'E', "domo", {"domo", "domoj"}},
      {'E', "haus", {}},
      {'E', "^C", {"^cevalo"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + " " + c.typed);
    StartConsoleScript();
    OpenWordTable(Dictionary());
    TakePictureAtEachWait();
    TypeKeys(c.typed + "\r");
    // Only a search with matches stops at a page wait, and the blank answers it. Without matches
    // the blank would become part of the next typed line.
    if (!c.found.empty()) TypeKeys(" ");
    TypeKeys("#\r");
    LookUpWords(c.key);
    EXPECT_FALSE(ScriptRanOut());
    const auto prompts = KeyPromptPictures();
    // This must be an ASSERT, because prompts[0] is read next and would not exist if no picture
    // had been taken.
    ASSERT_EQ(prompts.size(), c.found.empty() ? 0u : 1u);
    if (!c.found.empty()) {
      EXPECT_EQ(BarsOnScreen(prompts[0].Lines, prompts[0].Colours), c.found);
    }
    EXPECT_EQ(BellCount(), c.found.empty() ? 0u : 1u);
    CloseTable(TheTable);
  }
}

TEST_F(LookUpWordsTest, MatchShowsTheFieldAsABarAndTheTranslationBelow) {
  OpenWordTable(Dictionary());
  TakePictureAtEachWait();
  TypeKeys("pferd\r #\r");
  LookUpWords('D');
  const auto prompts = KeyPromptPictures();
  ASSERT_EQ(prompts.size(), 1u);
  const auto& page = prompts[0];
  EXPECT_EQ(page.Lines[0], kPromptD + "pferd");
  EXPECT_EQ(page.Lines[1], "Pferd");
  // The bar covers the whole 40 columns of the field and not just the five letters of the word;
  // the other half of the row keeps the normal colour.
  EXPECT_EQ(page.Colours[1], std::string(kWordWidth, 'r') + std::string(80 - kWordWidth, 'n'));
  EXPECT_EQ(page.Lines[2], "^cevalo");
  EXPECT_EQ(page.Colours[2], std::string(80, 'n'));
  EXPECT_EQ(page.Lines[3], kKeyPrompt);
}

TEST_F(LookUpWordsTest, PagesOfTenRingTheBellAndRepeatThePromptWithTheTypedLine) {
  struct Case {
    int matches;
    int waits;
  };
  // A full last page must not bring an empty one after it: 10 matches wait once, 11 wait twice.
  const Case cases[] = {{3, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.matches) + " matches");
    StartConsoleScript();
    std::vector<WordPair> pairs = NumberedPairs(c.matches, "1", "1");
    // A pair that does not match stands second, so a search that stopped at the first miss would
    // lose the rest. It also accounts for the one extra read expected below.
    pairs.insert(pairs.begin() + 1, {"alia", "anders", "1", "1"});
    OpenWordTable(pairs);
    TakePictureAtEachWait();
    TypeKeys("WORT\r" + std::string(c.waits, ' ') + "#\r");
    StartCountingFileCalls();
    LookUpWords('D');
    // The search reads each record once; the table is not changed.
    const FileCalls calls = StopCountingFileCalls();
    EXPECT_EQ(calls.Reads, c.matches + 1);
    EXPECT_EQ(calls.Writes, 0);
    EXPECT_FALSE(ScriptRanOut());
    EXPECT_EQ(KeysLeft(), 0);
    const auto prompts = KeyPromptPictures();
    ASSERT_EQ(static_cast<int>(prompts.size()), c.waits);
    for (int page = 0; page < c.waits; ++page) {
      SCOPED_TRACE("page " + std::to_string(page + 1));
      const auto& picture = prompts[page];
      EXPECT_EQ(picture.Bells, static_cast<uint64_t>(page + 1));
      EXPECT_EQ(picture.Lines[0], kPromptD + "WORT");
      // With 21 matches the last page starts at 21 and holds one: its translation is in Lines[2]
      // and the key prompt in Lines[3]. A full page has its last translation in Lines[20].
      const int first = 10 * page + 1;
      const int on_page = std::min(10, c.matches - 10 * page);
      EXPECT_EQ(picture.Lines[1], "Wort" + std::to_string(first));
      EXPECT_EQ(picture.Lines[2 * on_page], "vorto" + std::to_string(first + on_page - 1));
      EXPECT_EQ(picture.Lines[2 * on_page + 1], kKeyPrompt);
    }
    // Afterwards a fresh prompt on a cleared screen.
    EXPECT_EQ(ScreenLine(1), kPromptD + "#");
    EXPECT_EQ(ScreenLine(2), "");
    EXPECT_EQ(BellCount(), static_cast<uint64_t>(c.waits));
    CloseTable(TheTable);
  }
}

// The eleventh match would need a second page. After Esc the first page is still on the screen,
// and no further line is asked for, since the script holds no "#".
TEST_F(LookUpWordsTest, EscAtAPageWaitLeavesTheLookUp) {
  OpenWordTable(NumberedPairs(11, "1", "1"));
  TypeKeys("wort\r\x1b");
  LookUpWords('D');
  EXPECT_FALSE(ScriptRanOut());
  EXPECT_EQ(BellCount(), 1u);
  EXPECT_EQ(ScreenLine(21), "vorto10");
  EXPECT_EQ(ScreenLine(22), kKeyPrompt);
}

// The "#" is looked for in the whole line before any search, so a stored word such as "Kat#ze"
// cannot be found by typing its "#".
TEST_F(LookUpWordsTest, HashAnywhereInTheLineEndsWithoutASearch) {
  for (const std::string typed : {"#", "hund#", "#hund", "Ha#us"}) {
    SCOPED_TRACE(typed);
    StartConsoleScript();
    OpenWordTable(Dictionary());
    TypeKeys(typed + "\r");
    StartCountingFileCalls();
    LookUpWords('D');
    EXPECT_EQ(StopCountingFileCalls().Reads, 0);
    EXPECT_FALSE(ScriptRanOut());
    EXPECT_EQ(ScreenLine(1), kPromptD + typed);
    EXPECT_EQ(ScreenLine(3), "");
    EXPECT_EQ(BellCount(), 0u);
    CloseTable(TheTable);
  }
}

// An empty text is contained in every word, so without special treatment the empty line would list
// the whole table.
TEST_F(LookUpWordsTest, EmptyLineOrNoMatchBringsTheSamePromptBack) {
  for (const std::string typed : {"", "zebro"}) {
    SCOPED_TRACE("typed: " + typed);
    StartConsoleScript();
    OpenWordTable(Dictionary());
    TakePictureAtEachWait();
    TypeKeys(typed + "\r#\r");
    LookUpWords('D');
    EXPECT_FALSE(ScriptRanOut());
    EXPECT_TRUE(KeyPromptPictures().empty());
    EXPECT_EQ(BellCount(), 0u);
    EXPECT_EQ(ScreenLine(1), kPromptD + "#");
    EXPECT_EQ(ScreenLine(2), "");
    CloseTable(TheTable);
  }
}

// "hund" would match four records, so zero reads show that a line without Enter is dropped and not
// taken as finished.
TEST_F(LookUpWordsTest, LineCutShortByTheEndOfInputIsNotSearched) {
  OpenWordTable(Dictionary());
  TypeKeys("hund");
  ExpectEndOfInput();
  StartCountingFileCalls();
  LookUpWords('D');
  EXPECT_EQ(StopCountingFileCalls().Reads, 0);
  EXPECT_EQ(ScreenLine(1), kPromptD + "hund");
  EXPECT_EQ(ScreenLine(2), "");
  EXPECT_EQ(BellCount(), 0u);
}

}  // namespace
