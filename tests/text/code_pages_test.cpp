// The code pages of tables from other programs: each page's words to UTF-8
// and to the program's form and back, letters a page cannot hold refused,
// and the cut of a word before a whole letter.
#include "text/code_pages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "die Größe" and "der Fuß" as each page stores them.
struct StoredWord {
  CodePage Page;       // the table's code page
  std::string Utf8;    // the word as the tool reads and writes it
  std::string Stored;  // its bytes in the table
};

const StoredWord kStoredWords[] = {
    {CodePage::kWindows1252, "die Größe", "die Gr\xF6\xDF" "e"},
    {CodePage::kWindows1252, "der Fuß", "der Fu\xDF"},
    {CodePage::kWindows1252, "10 €", "10 \x80"},
    {CodePage::kCodePage850, "die Größe", "die Gr\x94\xE1" "e"},
    {CodePage::kCodePage850, "Øre", "\x9D" "re"},
    {CodePage::kUtf8, "die Größe", "die Größe"},
    {CodePage::kUtf8, "ĉevalo", "ĉevalo"},
    {CodePage::kCodePage437, "die Größe", "die Gr\x94\xE1" "e"},
    {CodePage::kCodePage437, "ĉevalo", "^cevalo"},
    {CodePage::kCodePage437, "ŭ", "\xA3"},
};

TEST(CodePagesTest, WordsReadAndWriteInTheirOwnPage) {
  for (const StoredWord& word : kStoredWords) {
    SCOPED_TRACE(std::string(CodePageName(word.Page)) + ": " + word.Utf8);
    const StoredText stored = Utf8AsStored(word.Page, word.Utf8);
    ASSERT_TRUE(stored.Fits) << stored.Problem;
    EXPECT_EQ(stored.Bytes, word.Stored);
    EXPECT_EQ(StoredAsUtf8(word.Page, word.Stored, true), word.Utf8);
  }
}

// The trainer works in the program's form: code page 437 bytes.
struct ProgramWord {
  CodePage Page;        // the table's code page
  std::string Stored;   // the word's bytes in the table
  std::string Program;  // the same word in the program's form
};

const ProgramWord kProgramWords[] = {
    {CodePage::kWindows1252, "die Gr\xF6\xDF" "e", "die Gr\x94\xE1" "e"},
    {CodePage::kWindows1252, "der Fu\xDF", "der Fu\xE1"},
    {CodePage::kCodePage850, "die Gr\x94\xE1" "e", "die Gr\x94\xE1" "e"},
    {CodePage::kUtf8, "die Größe", "die Gr\x94\xE1" "e"},
    {CodePage::kUtf8, "ĉevalo", "^cevalo"},
    {CodePage::kUtf8, "ĵaŭdo", "^ja\xA3" "do"},
    {CodePage::kCodePage437, "^cevalo \x94", "^cevalo \x94"},
};

TEST(CodePagesTest, WordsTurnIntoTheProgramsFormAndBack) {
  for (const ProgramWord& word : kProgramWords) {
    SCOPED_TRACE(std::string(CodePageName(word.Page)) + ": " + word.Program);
    EXPECT_EQ(StoredAsProgramForm(word.Page, word.Stored), word.Program);
    const StoredText stored = ProgramFormAsStored(word.Page, word.Program);
    ASSERT_TRUE(stored.Fits) << stored.Problem;
    EXPECT_EQ(stored.Bytes, word.Stored);
  }
}

// A letter that the page cannot hold is refused with the reason, never
// stored as other letters.
struct RefusedWord {
  CodePage Page;        // the table's code page
  std::string Word;     // in UTF-8, or in the program's form for the trainer
  bool ProgramForm;     // whether Word is in the program's form
  std::string Problem;  // part of the reason
};

const RefusedWord kRefusedWords[] = {
    {CodePage::kWindows1252, "ĉevalo", false, "\"ĉ\" (U+0109) has no place in Windows-1252"},
    {CodePage::kWindows1252, "^cevalo", true, "\"ĉ\" (U+0109) has no place in Windows-1252"},
    {CodePage::kWindows1252, "a\xA3" "to", true, "\"ŭ\" (U+016D) has no place in Windows-1252"},
    {CodePage::kCodePage850, "10 €", false, "has no place in code page 850"},
    {CodePage::kUtf8, "a\tb", false, "control character U+0009"},
    {CodePage::kUtf8, "hund\xF6", false, "not valid UTF-8 (byte 0xF6)"},
    {CodePage::kUnknown, "domo", false, "code page is not known"},
    {CodePage::kUnknown, "domo", true, "code page is not known"},
};

TEST(CodePagesTest, LettersThePageCannotHoldAreRefused) {
  for (const RefusedWord& word : kRefusedWords) {
    SCOPED_TRACE(std::string(CodePageName(word.Page)) + ": " + word.Word);
    const StoredText stored = word.ProgramForm ? ProgramFormAsStored(word.Page, word.Word) : Utf8AsStored(word.Page, word.Word);
    EXPECT_FALSE(stored.Fits);
    EXPECT_TRUE(stored.Bytes.empty());
    EXPECT_NE(stored.Problem.find(word.Problem), std::string::npos) << stored.Problem;
  }
}

TEST(CodePagesTest, UndefinedBytesShowAsReplacementAndQuestionMark) {
  std::string utf8;
  EXPECT_FALSE(AppendStoredAsUtf8(utf8, CodePage::kWindows1252, "a\x81" "b", true));
  EXPECT_EQ(utf8, "a\xEF\xBF\xBD" "b");
  std::string program;
  EXPECT_FALSE(StoredAsProgramForm(CodePage::kUtf8, "борщ", program));
  EXPECT_EQ(program, "????");
  EXPECT_FALSE(StoredAsProgramForm(CodePage::kUtf8, "a\xC3", program));
  EXPECT_EQ(program, "a?");
}

TEST(CodePagesTest, CodePage437KeepsTheGermanWordsCircumflex) {
  EXPECT_EQ(StoredAsUtf8(CodePage::kCodePage437, "^c", true), "ĉ");
  EXPECT_EQ(StoredAsUtf8(CodePage::kCodePage437, "^c", false), "^c");
}

struct CutCase {
  CodePage Page;      // the table's code page
  std::string Word;   // the stored word
  size_t Width;       // the field's width
  size_t Kept;        // bytes kept
};

const CutCase kCutCases[] = {
    {CodePage::kCodePage437, "domo", 10, 4},
    {CodePage::kCodePage437, "la ^cevalo", 4, 3},   // "^c" is one letter: cut before it
    {CodePage::kCodePage437, "la ^cevalo", 5, 5},
    {CodePage::kCodePage437, "la ^xevalo", 4, 4},   // "^x" is two characters
    {CodePage::kUtf8, "Größe", 3, 2},               // not inside "ö"
    {CodePage::kUtf8, "Größe", 4, 4},
    {CodePage::kUtf8, "aĉ", 2, 1},
    {CodePage::kUtf8, "a\u20ACb", 3, 1},       // not after the second of the euro sign's three bytes
    {CodePage::kUtf8, "a\u20ACb", 2, 1},
    {CodePage::kUtf8, "a\u20ACb", 4, 4},
    {CodePage::kWindows1252, "Gr\xF6\xDF" "e", 3, 3},
};

TEST(CodePagesTest, CutsComeBeforeAWholeLetter) {
  for (const CutCase& cut : kCutCases) {
    SCOPED_TRACE(cut.Word + " in " + std::to_string(cut.Width));
    EXPECT_EQ(WholeLettersWithin(cut.Page, cut.Word, cut.Width), cut.Kept);
  }
}

}  // namespace
