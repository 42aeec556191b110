#include "text/x_system.h"

#include "text/ascii_case.h"
#include "text/code_page_437.h"

namespace {

// The small letter that base letter `c` and an x stand for, or 0.
char32_t LetterOfPair(char c) {
  switch (c) {
    case 'c': return 0x0109;
    case 'g': return 0x011D;
    case 'h': return 0x0125;
    case 'j': return 0x0135;
    case 's': return 0x015D;
    case 'u': return 0x016D;
    default: return 0;
  }
}

// The letter that the pair at `at` stands for, or 0 when there is none.
char32_t PairAt(std::string_view text, size_t at) {
  if (at + 1 >= text.size() || LowerAscii(text[at + 1]) != 'x') return 0;
  const char32_t small = LetterOfPair(LowerAscii(text[at]));
  if (small == 0) return 0;
  // Each capital sits one code point below its small letter.
  return text[at] >= 'A' && text[at] <= 'Z' ? small - 1 : small;
}

}  // namespace

std::string FromXSystem(std::string_view utf8) {
  std::string out;
  for (size_t at = 0; at < utf8.size(); ++at) {
    if (const char32_t letter = PairAt(utf8, at); letter != 0) {
      AppendUtf8(out, letter);
      ++at;
    } else {
      out += utf8[at];
    }
  }
  return out;
}
