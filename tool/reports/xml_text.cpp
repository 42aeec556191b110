/*
 * Escapes text for XML in one pass over its bytes. XmlEscaped has DecodeAt read the character at
 * its position, asks XmlAllows about the code point, and appends the character, its entity or the
 * replacement character.
 */
#include "tool/reports/xml_text.h"

#include <cstdint>

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence at `at` and its code point; 0 for bytes
// that are no well-formed sequence (overlong forms included).
size_t DecodeAt(std::string_view text, size_t at, uint32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  size_t length = 0;
  uint32_t least = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  // C0 and C1 could only begin overlong forms, and F5 upwards only code points above U+10FFFF, so
  // none of them is a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, least = 0x80, code = lead & 0x1Fu;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, least = 0x800, code = lead & 0x0Fu;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, least = 0x10000, code = lead & 0x07u;
  else return 0;
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  // The lead byte alone does not rule out every overlong form: E0 9F BF decodes to 0x7FF, below
  // the least 0x800 of three bytes.
  return code >= least && code <= 0x10FFFF ? length : 0;
}

bool XmlAllows(uint32_t code) {
  if (code == '\t') return true;
  if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;  // controls
  if (code >= 0xD800 && code <= 0xDFFF) return false;                // surrogates
  return code != 0xFFFE && code != 0xFFFF;
}

}  // namespace

std::string XmlEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    const size_t length = DecodeAt(text, at, code);
    // The length is tested first, since a failed decoding can leave a half-built value in code.
    if (length == 0 || !XmlAllows(code)) escaped += kReplacement;
    else if (code == '&') escaped += "&amp;";
    else if (code == '<') escaped += "&lt;";
    else if (code == '>') escaped += "&gt;";
    else if (code == '"') escaped += "&quot;";
    else escaped.append(text, at, length);
    // After a malformed byte the reading resumes at the very next one, so a valid character behind
    // it is kept; E2 96 at the end of the text gives two replacements.
    at += length == 0 ? 1 : length;
  }
  return escaped;
}
