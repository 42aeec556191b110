#include "tool/lists/list_encoding.h"

#include <cstdio>

#include "text/code_page_437.h"

namespace {

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Where `bytes` stops being well-formed UTF-8, or npos when it never does.
size_t FirstMalformedByte(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const Utf8Char c = DecodeUtf8(bytes.substr(at));
    if (c.CodePoint == 0xFFFD && c.Length == 1 && static_cast<unsigned char>(bytes[at]) >= 0x80) return at;
    at += static_cast<size_t>(c.Length);
  }
  return std::string_view::npos;
}

}  // namespace

bool ReadEncodingName(const std::string& name, ListEncoding& encoding) {
  const std::string lower = LowerAscii(name);
  if (lower == "utf8" || lower == "utf-8") {
    encoding = ListEncoding::kUtf8;
  } else if (lower == "latin1" || lower == "latin-1" || lower == "iso-8859-1" || lower == "iso8859-1") {
    encoding = ListEncoding::kLatin1;
  } else if (lower == "cp437" || lower == "ibm437") {
    encoding = ListEncoding::kCp437;
  } else {
    return false;
  }
  return true;
}

std::string DecodeListLine(std::string_view bytes, ListEncoding encoding, std::string& utf8) {
  utf8.clear();
  if (encoding == ListEncoding::kUtf8) {
    const size_t bad = FirstMalformedByte(bytes);
    if (bad == std::string_view::npos) {
      utf8.assign(bytes);
      return "";
    }
    char problem[64];
    std::snprintf(problem, sizeof problem, "not valid UTF-8 (byte 0x%02X in column %zu)",
                  static_cast<unsigned char>(bytes[bad]), bad + 1);
    return problem;
  }
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Below 128 both are ASCII, so tabs and line ends stay what they are.
    if (byte < 0x80) {
      utf8 += c;
    } else {
      AppendUtf8(utf8, encoding == ListEncoding::kLatin1 ? char32_t{byte} : kCp437Glyphs[byte]);
    }
  }
  return "";
}
