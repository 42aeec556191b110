// A stored word as the helper programs read it: espeak-ng speaks it and
// aspell checks it in UTF-8, with the real Esperanto letters. The table's
// own form ("^cevalo") espeak-ng would read as a circumflex and a c, and
// aspell as a word "cevalo".
#ifndef NELVAS_SPEECH_WORD_TEXT_H_
#define NELVAS_SPEECH_WORD_TEXT_H_

#include <string>
#include <string_view>

// An Esperanto word of the table (a field's text, the blanks that fill it
// and all) in UTF-8: without the filling blanks, "^c" as ĉ, "ú" as ŭ.
std::string EsperantoAsUtf8(std::string_view stored);
// A German word of the table in UTF-8: without the filling blanks, each
// byte its code page 437 character.
std::string GermanAsUtf8(std::string_view stored);

#endif  // NELVAS_SPEECH_WORD_TEXT_H_
