// Code page 437, the character set of the word table and of the screen.
//
// The table stores text as code page 437 bytes and never translates them.
// Only the edges translate: the terminal draws each byte as its Unicode
// glyph, keyboard input and imported word lists are mapped back.
#ifndef NELVAS_TEXT_CODE_PAGE_437_H_
#define NELVAS_TEXT_CODE_PAGE_437_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "text/utf8.h"  // the glyphs go out in UTF-8

// The Unicode glyph of every byte, the control range included (byte 1 is a
// smiling face, 27 a left arrow), so that no byte ever acts as a control
// character when drawn. Byte 0 is drawn as a blank, 255 as a no-break space.
extern const char32_t kCp437Glyphs[256];

// The byte that stands for a Unicode character, or -1 when code page 437 has
// none. Printable ASCII maps to itself; control characters have no byte,
// but the glyphs that the control range shows do (U+263A gives 1, U+00A7
// gives 21, U+2302 gives 127).
int UnicodeToCp437(char32_t code_point);

// The Esperanto letters with circumflex that the program writes as "^" and
// the base letter (c g h j s, in either case); 0 when `code_point` is none.
char CircumflexBase(char32_t code_point);

// Appends the glyph of every byte of `bytes` in UTF-8: what AppendUtf8 of
// kCp437Glyphs gives byte by byte, with one growth of `out` and each glyph's
// encoding looked up (walks over a whole table turn thousands of words).
void AppendGlyphsUtf8(std::string& out, std::string_view bytes);


#endif  // NELVAS_TEXT_CODE_PAGE_437_H_
