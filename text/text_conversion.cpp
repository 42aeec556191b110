// The conversions of text between UTF-8 and the program's form.
#include "text/text_conversion.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "text/code_page_437.h"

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

ProgramText DoesNotFit(std::string problem) { return {false, "", std::move(problem)}; }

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

ProgramText ToProgramText(std::string_view utf8) {
  ProgramText result{true, "", ""};
  size_t at = 0;
  while (at < utf8.size()) {
    const Utf8Char c = DecodeUtf8(utf8.substr(at));
    if (c.CodePoint == 0xFFFD && c.Length == 1 && static_cast<unsigned char>(utf8[at]) >= 0x80) {
      char problem[96];
      std::snprintf(problem, sizeof problem, "not valid UTF-8 (byte 0x%02X); save the list as UTF-8",
                    static_cast<unsigned char>(utf8[at]));
      return DoesNotFit(problem);
    }
    at += static_cast<size_t>(c.Length);
    char32_t letter = c.CodePoint;
    if (at < utf8.size()) {
      const Utf8Char next = DecodeUtf8(utf8.substr(at));
      if (IsCombiningMark(next.CodePoint)) {
        const char32_t composed = ComposedLetter(letter, next.CodePoint);
        if (composed == 0) {
          return DoesNotFit(DescribeCharacter(letter) + " with the combining mark " +
                            CodePointName(next.CodePoint) + " has no code page 437 form");
        }
        letter = composed;
        at += static_cast<size_t>(next.Length);
      }
    }
    if (!AppendProgramForm(result.Bytes, letter)) {
      return DoesNotFit(DescribeCharacter(letter) + " has no code page 437 form");
    }
  }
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

std::string FromProgramText(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '^' && i + 1 < bytes.size()) {
      static constexpr char32_t kCircumflexLetters[] = {0x0109, 0x011D, 0x0125, 0x0135, 0x015D};
      static constexpr std::string_view kBases = "cghjs";
      const char next = bytes[i + 1];
      const bool capital = next >= 'A' && next <= 'Z';
      const size_t base = kBases.find(static_cast<char>(capital ? next - 'A' + 'a' : next));
      if (base != std::string_view::npos) {
        // The capitals sit one code point below the small letters.
        AppendUtf8(out, kCircumflexLetters[base] - (capital ? 1 : 0));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, byte == kBreveUByte ? kBreveSmallU : kCp437Glyphs[byte]);
  }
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
  for (const char c : bytes) AppendUtf8(out, kCp437Glyphs[static_cast<unsigned char>(c)]);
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
