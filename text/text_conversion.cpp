// The conversions of text between UTF-8 and the program's form.
#include "text/text_conversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/ascii_case.h"
#include "text/ascii_runs.h"
#include "text/code_page_437.h"
#include "text/utf8.h"

namespace {

constexpr char32_t kBreveSmallU = 0x016D;    // ŭ
constexpr char32_t kBreveCapitalU = 0x016C;  // Ŭ

// A base letter and a combining mark that together make a letter of the
// code page or an Esperanto letter; decomposed text (as macOS writes file
// names and some editors paste) then imports like composed text.
struct Composition {
  char Base;         // the ASCII base letter
  char32_t Mark;     // the combining mark after it
  char32_t Letter;   // the composed letter
};

constexpr Composition kCompositions[] = {
    {'a', 0x0308, 0x00E4}, {'e', 0x0308, 0x00EB}, {'i', 0x0308, 0x00EF}, {'o', 0x0308, 0x00F6},
    {'u', 0x0308, 0x00FC}, {'y', 0x0308, 0x00FF}, {'A', 0x0308, 0x00C4}, {'O', 0x0308, 0x00D6},
    {'U', 0x0308, 0x00DC}, {'a', 0x0301, 0x00E1}, {'e', 0x0301, 0x00E9}, {'i', 0x0301, 0x00ED},
    {'o', 0x0301, 0x00F3}, {'u', 0x0301, 0x00FA}, {'E', 0x0301, 0x00C9}, {'a', 0x0300, 0x00E0},
    {'e', 0x0300, 0x00E8}, {'i', 0x0300, 0x00EC}, {'o', 0x0300, 0x00F2}, {'u', 0x0300, 0x00F9},
    {'a', 0x0302, 0x00E2}, {'e', 0x0302, 0x00EA}, {'i', 0x0302, 0x00EE}, {'o', 0x0302, 0x00F4},
    {'u', 0x0302, 0x00FB}, {'c', 0x0302, 0x0109}, {'g', 0x0302, 0x011D}, {'h', 0x0302, 0x0125},
    {'j', 0x0302, 0x0135}, {'s', 0x0302, 0x015D}, {'C', 0x0302, 0x0108}, {'G', 0x0302, 0x011C},
    {'H', 0x0302, 0x0124}, {'J', 0x0302, 0x0134}, {'S', 0x0302, 0x015C}, {'u', 0x0306, kBreveSmallU},
    {'U', 0x0306, kBreveCapitalU}, {'c', 0x0327, 0x00E7}, {'C', 0x0327, 0x00C7}, {'n', 0x0303, 0x00F1},
    {'N', 0x0303, 0x00D1}, {'a', 0x030A, 0x00E5}, {'A', 0x030A, 0x00C5},
};

constexpr bool NamesOnlyComposingMarks() {
  for (const Composition& c : kCompositions) {
    bool listed = false;
    for (const char32_t mark : kComposingMarks) listed = listed || mark == c.Mark;
    if (!listed) return false;
  }
  return true;
}
static_assert(NamesOnlyComposingMarks(), "every mark that composes has a place in kComposingMarks");

std::string CodePointName(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

std::string DescribeCharacter(char32_t code_point) {
  if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) {
    return "the control character " + CodePointName(code_point);
  }
  std::string glyph;
  AppendUtf8(glyph, code_point);
  return "\"" + glyph + "\" (" + CodePointName(code_point) + ")";
}

}  // namespace

bool IsCombiningMark(char32_t code_point) { return code_point >= 0x0300 && code_point <= 0x036F; }

int ComposingMarkIndex(char32_t mark) {
  for (int i = 0; i < kComposingMarkCount; ++i) {
    if (kComposingMarks[i] == mark) return i;
  }
  return -1;
}

char32_t ComposedLetter(char32_t base, char32_t mark) {
  for (const Composition& c : kCompositions) {
    if (static_cast<char32_t>(c.Base) == base && c.Mark == mark) return c.Letter;
  }
  return 0;
}

bool AppendProgramForm(std::string& out, char32_t code_point) {
  if (const char base = CircumflexBase(code_point); base != 0) {
    out += '^';
    out += base;
    return true;
  }
  if (code_point == kBreveSmallU || code_point == kBreveCapitalU) {
    out += static_cast<char>(kBreveUByte);
    return true;
  }
  const int byte = UnicodeToCp437(code_point);
  if (byte < 0) return false;
  out += static_cast<char>(byte);
  return true;
}

std::string ComposedEnding(std::string_view text, char32_t mark) {
  if (text.empty()) return "";
  const char last = text.back();
  // "^" and a base letter is already the letter with circumflex.
  const bool circumflex_form = text.size() >= 2 && text[text.size() - 2] == '^' &&
                               std::string_view("cghjsCGHJS").find(last) != std::string_view::npos;
  if (circumflex_form) return "";
  std::string form;
  const char32_t letter = ComposedLetter(static_cast<unsigned char>(last), mark);
  if (letter != 0) AppendProgramForm(form, letter);
  return form;
}

namespace {

// The program form of each code point below U+0400 (Latin, the letters of
// Esperanto, Greek), found once: an import converts thousands of words, and
// UnicodeToCp437 searches the code page for each letter.
struct LetterForm {
  char Bytes[2];
  uint8_t Length;  // 0: no form
  bool Control;    // a byte of the form is a control byte
};

bool IsControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

struct LetterForms {
  static constexpr char32_t kBelow = 0x0400;
  LetterForm Forms[kBelow];
};

LetterForms FindLetterForms() {
  LetterForms forms{};
  std::string form;
  for (char32_t code_point = 0x80; code_point < LetterForms::kBelow; ++code_point) {
    form.clear();
    if (!AppendProgramForm(form, code_point) || form.size() > 2) continue;
    LetterForm& entry = forms.Forms[code_point];
    form.copy(entry.Bytes, form.size());
    entry.Length = static_cast<uint8_t>(form.size());
    for (const char c : form) entry.Control = entry.Control || IsControlByte(c);
  }
  return forms;
}

bool IsPrintableAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

// Whether all eight bytes of `eight` are printable ASCII: none has its high
// bit, none is 0x7F (which alone of the rest carries into the high bit when
// one is added) and none lies below 0x20 (a byte that borrows when 0x20 is
// taken from it, the classic test for a byte below a bound).
bool EightPrintableAscii(uint64_t eight) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHighBits = 0x8080808080808080;
  const uint64_t beyond = (eight | (eight + kOnes)) & kHighBits;
  const uint64_t below = (eight - 0x20 * kOnes) & ~eight & kHighBits;
  return (beyond | below) == 0;
}

// Where the run of printable ASCII that starts at `at` ends: eight bytes
// at a look while there are eight, then byte by byte.
size_t EndOfPrintableAscii(std::string_view utf8, size_t at) {
  uint64_t eight = 0;
  while (at + sizeof eight <= utf8.size()) {
    std::memcpy(&eight, utf8.data() + at, sizeof eight);
    if (!EightPrintableAscii(eight)) break;
    at += sizeof eight;
  }
  while (at < utf8.size() && IsPrintableAscii(static_cast<unsigned char>(utf8[at]))) ++at;
  return at;
}

// The lead bytes of U+0300 to U+037F, where the combining marks lie.
bool LeadsCombiningMark(unsigned char byte) { return byte == 0xCC || byte == 0xCD; }

// The common words: printable ASCII and two-byte letters with a form, none
// followed by a combining mark. False, with `bytes` incomplete, at the
// first character of any other kind, which the whole conversion then
// takes in its stride. `control` tells whether a letter's form holds a
// control byte; the printable ASCII never does.
bool ConvertPlainWord(std::string_view utf8, std::string& bytes, bool& control) {
  static const LetterForms kForms = FindLetterForms();
  // No form is longer than the two bytes of its letter, so the bytes fit in
  // the word's length and go in by pointer, not a growing string's checks.
  bytes.resize(utf8.size());
  char* out = bytes.data();
  control = false;
  size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    size_t length = 1;
    if (IsPrintableAscii(lead)) {
      // A run of printable ASCII goes over at once: only the byte after it
      // can be a combining mark, none of its own bytes.
      const size_t end = EndOfPrintableAscii(utf8, at + 1);
      out = std::copy(utf8.data() + at, utf8.data() + end, out);
      length = end - at;
    } else if (const Utf8Char c = DecodeUtf8(utf8.substr(at));
               c.Length == 2 && c.CodePoint < LetterForms::kBelow && !IsCombiningMark(c.CodePoint)) {
      const LetterForm& form = kForms.Forms[c.CodePoint];
      if (form.Length == 0) return false;
      control = control || form.Control;
      out[0] = form.Bytes[0];
      out[1] = form.Bytes[1];  // within the word: its letter took two bytes
      out += form.Length;
      length = 2;
    } else {
      return false;
    }
    at += length;
    if (at < utf8.size() && LeadsCombiningMark(static_cast<unsigned char>(utf8[at]))) return false;
  }
  bytes.resize(static_cast<size_t>(out - bytes.data()));
  return true;
}

}  // namespace

void ToProgramText(std::string_view utf8, ProgramText& result) {
  result.Fits = true;
  result.Problem.clear();
  bool control = true;
  if (ConvertPlainWord(utf8, result.Bytes, control)) {
    result.MayHoldControlByte = control;
    return;
  }
  result.MayHoldControlByte = true;
  result.Bytes.clear();
  const auto does_not_fit = [&result](std::string problem) {
    result.Fits = false;
    result.Bytes.clear();
    result.Problem = std::move(problem);
  };
  size_t at = 0;
  while (at < utf8.size()) {
    const Utf8Char c = DecodeUtf8(utf8.substr(at));
    if (c.CodePoint == 0xFFFD && c.Length == 1 && static_cast<unsigned char>(utf8[at]) >= 0x80) {
      char problem[96];
      std::snprintf(problem, sizeof problem, "not valid UTF-8 (byte 0x%02X); save the list as UTF-8",
                    static_cast<unsigned char>(utf8[at]));
      return does_not_fit(problem);
    }
    at += static_cast<size_t>(c.Length);
    char32_t letter = c.CodePoint;
    if (at < utf8.size()) {
      const Utf8Char next = DecodeUtf8(utf8.substr(at));
      if (IsCombiningMark(next.CodePoint)) {
        const char32_t composed = ComposedLetter(letter, next.CodePoint);
        if (composed == 0) {
          return does_not_fit(DescribeCharacter(letter) + " with the combining mark " +
                              CodePointName(next.CodePoint) + " has no code page 437 form");
        }
        letter = composed;
        at += static_cast<size_t>(next.Length);
      }
    }
    if (!AppendProgramForm(result.Bytes, letter)) {
      return does_not_fit(DescribeCharacter(letter) + " has no code page 437 form");
    }
  }
}

ProgramText ToProgramText(std::string_view utf8) {
  ProgramText result{true, "", ""};
  ToProgramText(utf8, result);
  return result;
}

std::string ProgramTextShown(std::string_view utf8) {
  std::string shown;
  while (!utf8.empty()) {
    const Utf8Char next = DecodeUtf8(utf8);
    utf8.remove_prefix(static_cast<size_t>(next.Length));
    char32_t letter = next.CodePoint;
    if (!utf8.empty()) {
      const Utf8Char mark = DecodeUtf8(utf8);
      if (const char32_t composed = ComposedLetter(letter, mark.CodePoint); composed != 0) {
        letter = composed;
        utf8.remove_prefix(static_cast<size_t>(mark.Length));
      }
    }
    if (!AppendProgramForm(shown, letter)) shown += '?';
  }
  return shown;
}

void AppendFromProgramText(std::string& out, std::string_view bytes) {
  static constexpr char32_t kCircumflexLetters[] = {0x0109, 0x011D, 0x0125, 0x0135, 0x015D};
  static constexpr std::string_view kBases = "cghjs";
  while (!bytes.empty()) {
    // The bytes up to the next "^" or "ú" are glyphs of the code page.
    const size_t special = LengthBeforeAnyOf(bytes, '^', kBreveUByte);
    AppendGlyphsUtf8(out, bytes.substr(0, special));
    bytes.remove_prefix(special);
    if (bytes.empty()) return;
    if (static_cast<unsigned char>(bytes[0]) == kBreveUByte) {
      AppendUtf8(out, kBreveSmallU);
      bytes.remove_prefix(1);
      continue;
    }
    const size_t base = bytes.size() > 1 ? kBases.find(LowerAscii(bytes[1])) : std::string_view::npos;
    if (base == std::string_view::npos) {
      out += '^';
      bytes.remove_prefix(1);
      continue;
    }
    // The capitals sit one code point below the small letters.
    AppendUtf8(out, kCircumflexLetters[base] - (bytes[1] >= 'A' && bytes[1] <= 'Z' ? 1 : 0));
    bytes.remove_prefix(2);
  }
}

std::string FromProgramText(std::string_view bytes) {
  std::string out;
  AppendFromProgramText(out, bytes);
  return out;
}

std::string PrintableUtf8(std::string_view utf8) {
  std::string out;
  size_t at = 0;
  while (at < utf8.size()) {
    const Utf8Char c = DecodeUtf8(utf8.substr(at));
    const bool malformed = c.CodePoint == 0xFFFD && c.Length == 1;
    char escape[16];
    if (malformed || c.CodePoint < 0x20 || c.CodePoint == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(utf8[at]));
      out += escape;
    } else if (c.CodePoint >= 0x80 && c.CodePoint < 0xA0) {
      std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(c.CodePoint));
      out += escape;
    } else {
      out.append(utf8.substr(at, static_cast<size_t>(c.Length)));
    }
    at += static_cast<size_t>(c.Length);
  }
  return out;
}

std::string GlyphsOfBytes(std::string_view bytes) {
  std::string out;
  AppendGlyphsUtf8(out, bytes);
  return out;
}

// Case folding for the look-up.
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
