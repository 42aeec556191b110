// The one judgement of which code page a table's words are stored in, for
// the trainer and every command of the table tool.
//
// In this order:
//   1. header byte 29, the language driver, when it is not 0: 0x01 (and the
//      other drivers of 437) code page 437, 0x02 code page 850, 0x03, 0x57,
//      0x58 and 0x59 Windows-1252; any other driver names a code page that
//      the programs do not read;
//   2. where byte 29 is 0, a .cpg file beside the table, as GDAL and
//      shapelib write it: "UTF-8", "1252", "437", "850" (or "LDID/87");
//   3. otherwise the words themselves: UTF-8 when all of them are valid
//      UTF-8 and some hold letters beyond ASCII; code page 437 when every
//      byte beyond ASCII is a letter of it (what `repair --mark-cp437`
//      asks before it marks a table); code page 437 too when every word is
//      plain ASCII, which reads alike in all of them; otherwise unknown.
// The reading of byte 29, the .cpg and the words from the file is
// table/table_code_page.h; this is the judgement on what they hold.
#ifndef NELVAS_TEXT_CODE_PAGE_JUDGEMENT_H_
#define NELVAS_TEXT_CODE_PAGE_JUDGEMENT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/code_pages.h"

// What the judgement went by.
enum class CodePageBasis {
  kLanguageDriver,  // header byte 29
  kCpgFile,         // the .cpg file beside the table
  kWords,           // the bytes of the words
};

// What the words of a table hold, gathered word by word (NoteWord).
struct WordEvidence {
  bool BeyondAscii = false;       // some word holds a byte of 0x80 or above
  bool AllUtf8 = true;            // every word is valid UTF-8
  bool SomeUtf8 = false;          // some word holds a UTF-8 sequence of two bytes or more
  bool AllCodePage437 = true;     // every byte beyond ASCII is a letter of code page 437
  int32_t FirstNotUtf8 = 0;       // the first record with a word that is no UTF-8, 0 when none
  int32_t FirstNotCodePage437 = 0;  // the first record with a byte that is no letter of 437, 0 when none
};
// Adds the word `bytes` of record `record` (from 1) to `evidence`.
void NoteWord(WordEvidence& evidence, std::string_view bytes, int32_t record);

// Whether `byte` may stand in a word of code page 437 as the trainer and
// the tool write them: any byte below 0x80, the letters of 0x80 to 0xA5
// (umlauts, accents, "ú" for the Esperanto u with breve) and 0xE1 ("ß").
// The box drawing and mathematical signs above are no letters: a table
// that holds them was written in another code page or in UTF-8.
bool IsCodePage437WordByte(uint8_t byte);
// Whether `driver` (header byte 29) names code page 437.
bool IsCodePage437Driver(uint8_t driver);

// The code page, and how it was found.
struct CodePageJudgement {
  CodePage Page = CodePage::kCodePage437;        // kUnknown when it cannot be told
  CodePageBasis Basis = CodePageBasis::kWords;   // what it went by
  uint8_t Driver = 0;                            // header byte 29 as found
  std::string CpgText;                           // the .cpg file's first line, when it went by one
  bool Mixed = false;                            // judged by words that hold UTF-8 and other bytes beside
  bool PlainAscii = false;                       // judged by words that are all plain ASCII
  int32_t FirstOffendingRecord = 0;              // for an unknown page judged by words: the first record that decides it
};

// The judgement from header byte 29, the first line of the .cpg file
// beside the table (nullopt when there is none) and the words' evidence
// (looked at only when neither byte 29 nor the .cpg names a code page).
CodePageJudgement JudgeCodePage(uint8_t driver, const std::optional<std::string>& cpg, const WordEvidence& words);
// The code page that a .cpg file's text names; nullopt for a text it does
// not know (kUnknown is then the page).
std::optional<CodePage> CodePageOfCpg(std::string_view text);
// The code page that driver byte `driver` (not 0) names; nullopt when the
// programs do not read it.
std::optional<CodePage> CodePageOfDriver(uint8_t driver);

// How the judgement came about, for check and the messages of the tool:
// "Windows-1252, as header byte 29 (0x57) names it",
// "UTF-8, as the file vortoj.cpg beside it says (header byte 29 is 0)",
// "code page 437, judged by its words (header byte 29 is 0, no .cpg file)",
// "not known: header byte 29 is 0, no .cpg file names one, and its words
//  hold UTF-8 beside other bytes (record 12)".
std::string DescribeCodePageJudgement(const CodePageJudgement& judged);

#endif  // NELVAS_TEXT_CODE_PAGE_JUDGEMENT_H_
