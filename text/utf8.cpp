/*
 * Encodes through a four-byte stack buffer, appending only the bytes used.
 */
#include "text/utf8.h"

void AppendUtf8(std::string& out, char32_t code_point) {
  char bytes[4] = {};
  out.append(bytes, static_cast<size_t>(EncodeUtf8(code_point, bytes)));
}
