// The code pages that a word table's words may be stored in, and the
// conversions between each of them and the program's two text forms:
// UTF-8, which the table tool reads and writes, and the program's own form
// of text_conversion.h (code page 437 bytes, "^c" for ĉ, byte 163 for ŭ),
// which the trainer's screens, its judging and its look-up work in.
//
// A table made by the trainer or the tool is in code page 437; tables of
// other programs are in the code page that their writer chose (ogr2ogr and
// python3-dbf write Windows-1252, LibreOffice, R and pyshp UTF-8). Their
// words are read from that code page and written back in it, so that every
// reader of the table reads every record alike. Which code page a table is
// in is judged once, in text/code_page_judgement.h.
#ifndef NELVAS_TEXT_CODE_PAGES_H_
#define NELVAS_TEXT_CODE_PAGES_H_

#include <string>
#include <string_view>

enum class CodePage {
  kUnknown,      // not to be told, or the words hold two encodings: read as code page 437, written never
  kCodePage437,  // IBM PC, the trainer's own: stored bytes are the program's form
  kCodePage850,  // MS-DOS Latin 1
  kWindows1252,  // Windows Western European
  kUtf8,         // UTF-8
};

// "code page 437", "code page 850", "Windows-1252", "UTF-8", or "an unknown
// code page", for messages.
const char* CodePageName(CodePage page);
// Whether words can be written into a table of `page`: every page but kUnknown.
inline bool TakesNewWords(CodePage page) { return page != CodePage::kUnknown; }

// The stored bytes of a word turned into UTF-8, appended to `out`. Code page
// 437 (and an unknown page) keeps the program's writing: with
// `circumflex_forms`, "^c" becomes ĉ and byte 163 ŭ (the Esperanto word),
// without, every byte is its glyph (the German word). In the other pages
// every byte or sequence is its own character. False when a byte names no
// character of the page (U+FFFD then stands for it).
bool AppendStoredAsUtf8(std::string& out, CodePage page, std::string_view stored, bool circumflex_forms);
std::string StoredAsUtf8(CodePage page, std::string_view stored, bool circumflex_forms);

// A word in UTF-8 turned into the stored bytes of `page`, or why it cannot be.
struct StoredText {
  bool Fits = true;     // false when a character has no place in the page
  std::string Bytes;    // the stored bytes, when Fits
  std::string Problem;  // what stood in the way, for a message, when not Fits
  std::string Refused;  // the given bytes of the character that has no place, when not Fits
};
// A letter followed by a combining mark counts as the composed letter, as
// in the program's form. Control characters and malformed UTF-8 never fit.
// Code page 437 gives exactly what ToProgramText gives; kUnknown takes no
// word ("its code page is not known").
StoredText Utf8AsStored(CodePage page, std::string_view utf8);

// The stored bytes of a word in the program's form, for the trainer: the
// same bytes in code page 437 (and an unknown page), else each character's
// program form, "?" for one that has none (false then).
bool StoredAsProgramForm(CodePage page, std::string_view stored, std::string& program);
std::string StoredAsProgramForm(CodePage page, std::string_view stored);

// A word in the program's form (as the trainer's add screen reads it)
// turned into the stored bytes of `page`: "^c" is ĉ and byte 163 ŭ, as the
// trainer shows them, so that a letter the page cannot hold is refused
// rather than stored as other letters. The same bytes in code page 437.
StoredText ProgramFormAsStored(CodePage page, std::string_view program);

// The length of `stored` cut to at most `width` bytes before a whole
// letter: never inside a UTF-8 sequence, and in code page 437 never between
// the "^" and the letter of a "^c" form.
size_t WholeLettersWithin(CodePage page, std::string_view stored, size_t width);

#endif  // NELVAS_TEXT_CODE_PAGES_H_
