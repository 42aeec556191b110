#include "trainer/table_name.h"

#include <cstdint>

#include "table/code_page_437.h"

std::string FileNameOfTyped(const std::string& typed) {
  std::string name;
  for (const char c : typed) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      name += c;
    } else {
      AppendUtf8(name, kCp437Glyphs[byte]);
    }
  }
  return name;
}

std::string ScreenTextOf(std::string_view argument) {
  std::string shown;
  while (!argument.empty()) {
    const Utf8Char next = DecodeUtf8(argument);
    const int byte = UnicodeToCp437(next.CodePoint);
    const char base = CircumflexBase(next.CodePoint);
    if (byte >= 0) {
      shown += static_cast<char>(byte);
    } else if (base != 0) {
      shown += std::string{'^', base};
    } else {
      shown += '?';
    }
    argument.remove_prefix(static_cast<size_t>(next.Length));
  }
  return shown;
}
