// Words between UTF-8 and the program's own form.
//
// The table stores a word as code page 437 bytes, with each Esperanto letter
// with circumflex written as "^" before its base letter ("^cevalo") and the
// u with breve as "ú" (byte 163), since the code page has neither. Word lists
// come and go as UTF-8 with the real letters.
#ifndef NELVAS_TOOL_ESPERANTO_TEXT_H_
#define NELVAS_TOOL_ESPERANTO_TEXT_H_

#include <string>
#include <string_view>

constexpr unsigned char kBreveUByte = 163;  // "ú", standing for both ŭ and Ŭ

// A word turned into the program's form, or the reason it cannot be.
struct ProgramText {
  bool Fits;            // false when a character has no code page 437 form
  std::string Bytes;    // the code page 437 bytes when Fits
  std::string Problem;  // what stood in the way, for a message, when not Fits
};

// ĉ ĝ ĥ ĵ ŝ (and capitals) become "^c" and so on, ŭ and Ŭ become byte 163,
// every other character its code page 437 byte. A letter followed by a
// combining mark (as some systems write "ĉ") counts as the composed letter.
// Control characters, malformed UTF-8 and characters outside the code page
// do not fit.
ProgramText ToProgramText(std::string_view utf8);

// The reverse for export: "^" before c g h j s (either case) becomes the
// letter with circumflex, byte 163 becomes ŭ, every other byte its glyph.
std::string FromProgramText(std::string_view bytes);

// Every byte as the UTF-8 of its code page 437 glyph, "^" forms untouched.
// No glyph is a control character, so the result is safe on a terminal.
std::string GlyphsOfBytes(std::string_view bytes);

// UTF-8 text safe to show in a message: control characters and malformed
// bytes appear as "\xNN" (or "\u{NNNN}"), so that a word list cannot send
// escape sequences to the learner's terminal.
std::string PrintableUtf8(std::string_view utf8);

#endif  // NELVAS_TOOL_ESPERANTO_TEXT_H_
