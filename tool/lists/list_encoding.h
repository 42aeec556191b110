// The character encoding of a word list, and its lines turned into UTF-8.
//
// Lists come as UTF-8 unless the learner says otherwise: spreadsheets and
// editors on older systems save Latin-1 (ISO 8859-1), and DOS programs code
// page 437. A Latin-1 or code page 437 line is always decodable; a UTF-8
// line is decodable when its bytes are well-formed UTF-8.
#ifndef NELVAS_TOOL_LISTS_LIST_ENCODING_H_
#define NELVAS_TOOL_LISTS_LIST_ENCODING_H_

#include <string>
#include <string_view>

enum class ListEncoding {
  kUtf8,    // the default
  kLatin1,  // each byte is the character of the same number
  kCp437    // bytes 128 to 255 are the glyphs of code page 437
};

// Reads the value of --encoding ("utf8", "utf-8", "latin1", "latin-1",
// "iso-8859-1", "cp437", in any case of letters); false for another name.
bool ReadEncodingName(const std::string& name, ListEncoding& encoding);

// Turns one line into UTF-8. Returns empty on success, or, for a UTF-8 line
// that is not well formed, which byte at which column stands in the way.
std::string DecodeListLine(std::string_view bytes, ListEncoding encoding, std::string& utf8);

#endif  // NELVAS_TOOL_LISTS_LIST_ENCODING_H_
