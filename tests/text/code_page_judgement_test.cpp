// The one judgement of a table's code page: byte 29 first, then the .cpg
// file beside it, then the words.
#include "text/code_page_judgement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Driver, Cpg and Words are what the judgement is made from; Page, Basis and Described are what
// must come out. A page of kUnknown still carries a basis: the source that settled the matter,
// even when it named a page that is not read.
struct JudgementCase {
  const char* Name;                  // what the case shows
  uint8_t Driver;                    // header byte 29
  // An absent file is nullopt rather than an empty string, so the two stay distinct inputs.
  std::optional<std::string> Cpg;    // the .cpg file's text, nullopt when there is none
  std::vector<std::string> Words;    // the words' bytes
  CodePage Page;                     // the page judged
  CodePageBasis Basis;               // what it went by
  const char* Described;             // part of the description
};

// Rows with a nonzero driver byte are settled by it alone; only 0x00 lets the .cpg text, and after
// it the words, decide. Literals such as "\xDF" "e" are split because a hex escape takes every hex
// digit that follows: joined, \xDFe would be one escape too large for a char.
const JudgementCase kCases[] = {
    {"ogr2ogr", 0x57, std::nullopt, {"die Gr\xF6\xDF" "e"}, CodePage::kWindows1252, CodePageBasis::kLanguageDriver,
     "Windows-1252, as header byte 29 (the language driver, 0x57) names it"},
    {"python3-dbf", 0x03, std::nullopt, {}, CodePage::kWindows1252, CodePageBasis::kLanguageDriver, "0x03"},
    {"MS-DOS international", 0x02, std::nullopt, {}, CodePage::kCodePage850, CodePageBasis::kLanguageDriver,
     "code page 850"},
    {"the trainer's own", 0x01, std::nullopt, {"^cevalo"}, CodePage::kCodePage437, CodePageBasis::kLanguageDriver,
     "code page 437"},
    {"byte 29 wins over the .cpg", 0x01, std::string("UTF-8"), {}, CodePage::kCodePage437,
     CodePageBasis::kLanguageDriver, "437"},
    {"Cyrillic", 0xC9, std::nullopt, {}, CodePage::kUnknown, CodePageBasis::kLanguageDriver,
     "0xC9, which names Windows-1251 (Cyrillic), a code page that nelvas does not read"},
    {"GDAL's UTF-8", 0x00, std::string("UTF-8"), {"die Größe"}, CodePage::kUtf8, CodePageBasis::kCpgFile,
     "UTF-8, as the .cpg file beside it says"},
    {"shapelib's 1252", 0x00, std::string("1252"), {}, CodePage::kWindows1252, CodePageBasis::kCpgFile, "\"1252\""},
    {"a .cpg of 437", 0x00, std::string("437\r\n"), {}, CodePage::kCodePage437, CodePageBasis::kCpgFile, "\"437\""},
    {"a .cpg of 850", 0x00, std::string("850"), {}, CodePage::kCodePage850, CodePageBasis::kCpgFile, "850"},
    {"LDID", 0x00, std::string("LDID/87"), {}, CodePage::kWindows1252, CodePageBasis::kCpgFile, "LDID/87"},
    {"a .cpg in lower case", 0x00, std::string("utf-8"), {}, CodePage::kUtf8, CodePageBasis::kCpgFile, "UTF-8"},
    {"a .cpg of another page", 0x00, std::string("ISO-8859-5"), {}, CodePage::kUnknown, CodePageBasis::kCpgFile,
     "names \"ISO-8859-5\", a code page that nelvas does not read"},
    {"LibreOffice's UTF-8", 0x00, std::nullopt, {"ĉevalo", "das Pferd", "die Größe"}, CodePage::kUtf8,
     CodePageBasis::kWords, "UTF-8, judged by its words"},
    {"an old table of 437", 0x00, std::nullopt, {"^cevalo", "die Gr\x94\xE1" "e"}, CodePage::kCodePage437,
     CodePageBasis::kWords, "code page 437, judged by its words"},
    {"plain ASCII", 0x00, std::nullopt, {"domo", "Haus"}, CodePage::kCodePage437, CodePageBasis::kWords,
     "plain ASCII"},
    {"Windows-1252 unmarked", 0x00, std::nullopt, {"domo", "die Gr\xF6\xDF" "e"}, CodePage::kUnknown,
     CodePageBasis::kWords, "neither UTF-8 nor the letters of code page 437 (record 2)"},
    {"UTF-8 and 437 in one table", 0x00, std::nullopt, {"die Größe", "der Fu\xE1"}, CodePage::kUnknown,
     CodePageBasis::kWords, "UTF-8 beside bytes that are no UTF-8 (record 2): two encodings"},
};

TEST(CodePageJudgementTest, ByteTwentyNineThenTheCpgThenTheWords) {
  for (const JudgementCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    // Evidence builds up over calls of NoteWord, so each row needs a fresh one, or the words of
    // earlier rows would count too.
    WordEvidence words;
    int32_t record = 0;
    // Records count from 1: in the row with "domo" and then the Windows-1252 word, the second gets
    // number 2, which the expected "(record 2)" relies on.
    for (const std::string& word : c.Words) NoteWord(words, word, ++record);
    const CodePageJudgement judged = JudgeCodePage(c.Driver, c.Cpg, words);
    EXPECT_EQ(judged.Page, c.Page);
    EXPECT_EQ(judged.Basis, c.Basis);
    const std::string described = DescribeCodePageJudgement(judged);
    EXPECT_NE(described.find(c.Described), std::string::npos) << described;
  }
}

TEST(CodePageJudgementTest, EvidenceNamesTheFirstRecordOfEachKind) {
  WordEvidence words;
  NoteWord(words, "domo", 1);
  // 0xF6 alone is neither valid UTF-8 nor a code page 437 letter, so this one word sets both
  // first-record numbers to 2.
  NoteWord(words, "\xF6", 2);
  // Valid UTF-8, which sets SomeUtf8 but cannot bring AllUtf8 back after record 2. Its byte 0xC3
  // is no letter of code page 437 either, yet FirstNotCodePage437 stays at 2.
  NoteWord(words, "\xC3\xB6", 3);
  NoteWord(words, "\xE4", 4);  // a later record of neither kind does not move the first
  EXPECT_TRUE(words.BeyondAscii);
  EXPECT_FALSE(words.AllUtf8);
  EXPECT_TRUE(words.SomeUtf8);
  EXPECT_EQ(words.FirstNotUtf8, 2);
  EXPECT_EQ(words.FirstNotCodePage437, 2);
}

// Code page 437 gives every byte a character, so decoding never fails; only asking whether a byte
// is plausible in a word can rule the page out.
TEST(CodePageJudgementTest, LettersOfCodePage437) {
  EXPECT_TRUE(IsCodePage437WordByte('a'));
  EXPECT_TRUE(IsCodePage437WordByte(0x94));  // ö
  EXPECT_TRUE(IsCodePage437WordByte(0xE1));  // ß
  EXPECT_FALSE(IsCodePage437WordByte(0xC3)); // a box-drawing sign: the lead byte of UTF-8's ö
  EXPECT_FALSE(IsCodePage437WordByte(0xF6)); // ÷: Windows-1252's ö
}

}  // namespace
