// The character encoding of a word list, and its lines turned into UTF-8.
//
// Lists come as UTF-8 unless the learner says otherwise: Windows saves its
// "ANSI" code page 1252, editors on older systems Latin-1 (ISO 8859-1), and
// DOS programs code page 437. Latin-1 and code page 437 give every byte a
// character; code page 1252 gives one to all but five bytes (0x81, 0x8D,
// 0x8F, 0x90, 0x9D), and is Latin-1 but for the bytes 0x80 to 0x9F, where
// Latin-1 has control characters and code page 1252 „ “ ” – — € and more.
// A UTF-8 line is decodable when its bytes are well-formed UTF-8. (Lists in
// UTF-16 are recognised by their byte-order mark; see utf16_text.h.)
#ifndef NELVAS_TOOL_LISTS_LIST_ENCODING_H_
#define NELVAS_TOOL_LISTS_LIST_ENCODING_H_

#include <string>
#include <string_view>
#include <vector>

enum class ListEncoding {
  kUtf8,    // the default
  kLatin1,  // each byte is the character of the same number
  kCp1252,  // Windows: Latin-1 with characters for most of 0x80 to 0x9F
  kCp437    // bytes 128 to 255 are the glyphs of code page 437
};

// Reads the value of --encoding ("utf8", "utf-8", "latin1", "latin-1",
// "iso-8859-1", "cp1252", "windows-1252", "cp437", in any case of
// letters); false for another name.
bool ReadEncodingName(const std::string& name, ListEncoding& encoding);

// The name --encoding takes ("cp1252"), and the name for a message ("UTF-8").
const char* EncodingOption(ListEncoding encoding);
const char* EncodingTitle(ListEncoding encoding);

// Turns one line into UTF-8. Returns empty on success, or, for a line that
// is not valid in the encoding, which byte at which column stands in the way.
std::string DecodeListLine(std::string_view bytes, ListEncoding encoding, std::string& utf8);

// What DecodeListLine says of a line of a UTF-8 list, without the copy it
// makes: such a line is its own UTF-8 once it is valid.
std::string Utf8LineProblem(std::string_view bytes);

// True when the line holds a byte from 0x80 to 0x9F, which Latin-1 reads as
// a control character.
bool HoldsLatin1Controls(std::string_view bytes);

// The encodings other than `tried` that can read every one of `lines` (as
// the list holds them, undecoded), the likeliest first: the one that makes
// the most German letters of their bytes. Latin-1 and code page 1252 read
// a list without the bytes 0x80 to 0x9F alike, and only Latin-1 is named
// then. Empty for a list that holds NUL bytes, which no encoding here reads.
std::vector<ListEncoding> EncodingsThatRead(const std::vector<std::string_view>& lines, ListEncoding tried);

#endif  // NELVAS_TOOL_LISTS_LIST_ENCODING_H_
