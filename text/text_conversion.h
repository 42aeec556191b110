// Text between Unicode and the program's own form.
//
// The table and the screen hold text as code page 437 bytes, with each
// Esperanto letter with circumflex written as "^" before its base letter
// ("^cevalo") and the u with breve as "ú" (byte 163), since the code page
// has neither. Keys typed, names given on the command line and word lists
// come as UTF-8 with the real letters; this is the one place that turns
// them into the program's form and back, for the trainer and the table tool.
#ifndef NELVAS_TEXT_TEXT_CONVERSION_H_
#define NELVAS_TEXT_TEXT_CONVERSION_H_

#include <string>
#include <string_view>

constexpr unsigned char kBreveUByte = 163;  // "ú", standing for both ŭ and Ŭ

// The combining marks that make a letter of the program's form with some
// base letter, in a fixed order, so that a key can name a mark by its place.
constexpr char32_t kComposingMarks[] = {0x0300, 0x0301, 0x0302, 0x0303,
                                        0x0306, 0x0308, 0x030A, 0x0327};
constexpr int kComposingMarkCount = sizeof kComposingMarks / sizeof kComposingMarks[0];

bool IsCombiningMark(char32_t code_point);
// The place of `mark` in kComposingMarks, -1 when it composes with nothing.
int ComposingMarkIndex(char32_t mark);
// The letter that `base` followed by the combining `mark` stands for, as
// input methods and decomposed text write it ("s" and U+0302 for ŝ); 0 when
// the program has no such letter.
char32_t ComposedLetter(char32_t base, char32_t mark);

// Appends the program's form of one character: ĉ ĝ ĥ ĵ ŝ (and capitals) as
// "^c" and so on, ŭ and Ŭ as byte 163, every other character its code page
// 437 byte (the glyphs of the control range give bytes 1 to 31). False,
// appending nothing, when the character has no form.
bool AppendProgramForm(std::string& out, char32_t code_point);

// The bytes that replace the last byte of `text` (in the program's form)
// when a combining `mark` follows it: "s" and U+0302 give "^s". Empty when
// the last character takes no such mark (a "^s" already stands for ŝ).
std::string ComposedEnding(std::string_view text, char32_t mark);

// A word turned into the program's form, or the reason it cannot be.
struct ProgramText {
  bool Fits;            // false when a character has no code page 437 form
  std::string Bytes;    // the code page 437 bytes when Fits
  std::string Problem;  // what stood in the way, for a message, when not Fits
  // False when the conversion saw that no byte of Bytes is a control byte
  // (below 0x20, or 0x7F): the glyphs that code page 437 puts there (¶, §,
  // ...) fit, but the trainer cannot show them, so a caller that rejects
  // them looks at the bytes only when this is true.
  bool MayHoldControlByte = true;
};

// UTF-8 to the program's form. A letter followed by a combining mark (as
// some systems write "ĉ") counts as the composed letter. Control
// characters, malformed UTF-8 and characters outside the code page do not
// fit.
ProgramText ToProgramText(std::string_view utf8);
// The same into `result`, whose buffers are kept: for the import's tens of
// thousands of words, where a new string for each would cost more than
// its conversion.
void ToProgramText(std::string_view utf8, ProgramText& result);

// UTF-8 to the program's form for showing it: as ToProgramText, with "?"
// for every character (or malformed byte) that has no form.
std::string ProgramTextShown(std::string_view utf8);

// The reverse: "^" before c g h j s (either case) becomes the letter with
// circumflex, byte 163 becomes ŭ, every other byte its glyph.
std::string FromProgramText(std::string_view bytes);
// The same, appended to `out`.
void AppendFromProgramText(std::string& out, std::string_view bytes);

// Every byte as the UTF-8 of its code page 437 glyph, "^" forms untouched.
// No glyph is a control character, so the result is safe on a terminal.
std::string GlyphsOfBytes(std::string_view bytes);

// UTF-8 text safe to show in a message: control characters (C0 and DEL)
// and malformed bytes appear as "\xNN" (ESC as "\x1B"), the C1 controls as
// "\u{NNNN}", so that a word list or a file name cannot send escape
// sequences to the learner's terminal. Both programs show every name in
// their messages through it. Text without control characters comes back
// unchanged, so escaping twice changes nothing more.
std::string PrintableUtf8(std::string_view utf8);

// Case folding as the trainer's look-up compares words: a to z and the
// umlauts a, o, u (code page 437 bytes 132, 148, 129) become capitals;
// every other byte, ß, the accented letters, "^" and the "ú" of the
// Esperanto u with breve among them, stays. The table tool's find compares
// the same way.
std::string FoldCase(const std::string& text);
// Puts FoldCase(text) into `folded`, reusing its storage, for a walk over
// every record that should allocate nothing per record.
void FoldCaseInto(std::string_view text, std::string& folded);

#endif  // NELVAS_TEXT_TEXT_CONVERSION_H_
