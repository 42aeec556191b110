// Case folding for the look-up: a to z and the three umlauts of code page
// 437 become capitals; every other byte, ß, the accented letters, "^" and
// the "ú" of the Esperanto u with breve among them, stays as it is.
#include <array>
#include <cstdint>

#include "shell/fold_case.h"

namespace {

constexpr uint8_t kSmallAUmlaut = 132;
constexpr uint8_t kCapitalAUmlaut = 142;
constexpr uint8_t kSmallOUmlaut = 148;
constexpr uint8_t kCapitalOUmlaut = 153;
constexpr uint8_t kSmallUUmlaut = 129;
constexpr uint8_t kCapitalUUmlaut = 154;

constexpr std::array<uint8_t, 256> BuildFoldTable() {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  table[kSmallAUmlaut] = kCapitalAUmlaut;
  table[kSmallOUmlaut] = kCapitalOUmlaut;
  table[kSmallUUmlaut] = kCapitalUUmlaut;
  return table;
}

constexpr std::array<uint8_t, 256> kFoldTable = BuildFoldTable();

}  // namespace

void FoldCaseInto(std::string_view text, std::string& folded) {
  folded.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    folded[i] = static_cast<char>(kFoldTable[static_cast<uint8_t>(text[i])]);
  }
}

std::string FoldCase(const std::string& text) {
  std::string folded;
  FoldCaseInto(text, folded);
  return folded;
}
