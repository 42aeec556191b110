/*
 * Walks the text one decoded character at a time and copies it, putting an entity or U+FFFD where
 * XML needs one.
 */
#include "tool/history/xml_text.h"

#include <cstdint>

#include "text/utf8.h"

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool XmlAllows(uint32_t code) {
  if (code == '\t') return true;
  // Line feed and carriage return fall under this too, so line breaks become U+FFFD.
  if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;  // controls
  if (code >= 0xD800 && code <= 0xDFFF) return false;                // surrogates
  return code != 0xFFFE && code != 0xFFFF;
}

}  // namespace

std::string XmlEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    // A malformed byte, each on its own, becomes U+FFFD (text/utf8.h).
    const Utf8Char c = DecodeUtf8(text.substr(at));
    // A genuine U+FFFD in the text takes three bytes, so the length of 1 tells a malformed byte
    // apart from it.
    const bool malformed = c.CodePoint == kReplacementCharacter && c.Length == 1;
    const uint32_t code = c.CodePoint;
    const size_t length = static_cast<size_t>(c.Length);
    if (malformed || !XmlAllows(code)) escaped += kReplacement;
    else if (code == '&') escaped += "&amp;";
    else if (code == '<') escaped += "&lt;";
    else if (code == '>') escaped += "&gt;";
    else if (code == '"') escaped += "&quot;";
    else escaped.append(text, at, length);
    at += length;
  }
  return escaped;
}
