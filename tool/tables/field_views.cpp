#include "tool/tables/field_views.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "tool/tables/word_table_defaults.h"

WordFieldIndices FindWordFields(const WordTable& record) {
  return {FindField(record, kEsperantoField), FindField(record, kGermanField), FindField(record, kLevelFieldDE),
          FindField(record, kLevelFieldED)};
}

std::string_view WithoutFillingBlanks(std::string_view text) {
  // Eight blanks at a time: a word fills a few bytes of its field, blanks the rest.
  constexpr uint64_t kEightBlanks = 0x2020202020202020;
  size_t length = text.size();
  for (uint64_t eight = 0; length >= 8; length -= 8) {
    std::memcpy(&eight, text.data() + length - 8, 8);
    const uint64_t differs = eight ^ kEightBlanks;
    if (differs == 0) continue;
    if constexpr (std::endian::native == std::endian::little) {
      // The last of the eight bytes is the highest: its blanks are the leading zero bytes of `differs`.
      return text.substr(0, length - size_t(std::countl_zero(differs)) / 8);
    }
    break;
  }
  while (length > 0 && text[length - 1] == ' ') --length;
  return text.substr(0, length);
}

int SingleDigitLevel(std::string_view bytes) {
  if (bytes.empty()) return -1;
  const char digit = bytes.back();
  if (digit < '0' || digit > '9') return -1;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != ' ') return -1;
  }
  return digit - '0';
}
