// The single-byte code pages beside 437, and each page's conversions to
// and from UTF-8 and the program's form.
#include "text/code_pages.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "text/code_page_437.h"
#include "text/text_conversion.h"

namespace {

constexpr char32_t kNoCharacter = 0xFFFD;  // a byte that the page leaves undefined
constexpr char32_t kBreveSmallU = 0x016D;  // ŭ, which byte 163 stands for in the program's form

// The characters of bytes 0x80 to 0xFF; the lower half is ASCII in every page.
constexpr char32_t kCodePage850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Windows-1252 is Latin-1 but for 0x80 to 0x9F, where five bytes are undefined.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, kNoCharacter, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, kNoCharacter, 0x017D, kNoCharacter,
    kNoCharacter, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kNoCharacter, 0x017E, 0x0178,
};

// The character of one byte of a single-byte page other than 437.
char32_t CharacterOfByte(CodePage page, uint8_t byte) {
  if (byte < 0x80) return byte;
  if (page == CodePage::kCodePage850) return kCodePage850High[byte - 0x80];
  return byte < 0xA0 ? kWindows1252High[byte - 0x80] : char32_t{byte};
}

// The byte of `character` in a single-byte page other than 437, -1 when
// the page has none.
int ByteOfCharacter(CodePage page, char32_t character) {
  if (character < 0x80) return static_cast<int>(character);
  if (character == kNoCharacter) return -1;
  for (int byte = 0x80; byte < 0x100; ++byte) {
    if (CharacterOfByte(page, static_cast<uint8_t>(byte)) == character) return byte;
  }
  return -1;
}

// Whether the page's stored bytes are the program's own form.
bool StoresProgramForm(CodePage page) { return page == CodePage::kCodePage437 || page == CodePage::kUnknown; }

// The next character of stored text in a page other than 437, and how
// many bytes it took.
Utf8Char NextStoredCharacter(CodePage page, std::string_view stored) {
  if (page == CodePage::kUtf8) return DecodeUtf8(stored);
  return {CharacterOfByte(page, static_cast<uint8_t>(stored[0])), 1};
}

// Appends `character` in `page` (other than 437); false when it has no place.
bool AppendInPage(std::string& out, CodePage page, char32_t character) {
  if (page == CodePage::kUtf8) {
    AppendUtf8(out, character);
    return true;
  }
  const int byte = ByteOfCharacter(page, character);
  if (byte < 0) return false;
  out += static_cast<char>(byte);
  return true;
}

std::string DescribeCharacter(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  if (character < 0x20 || (character >= 0x7F && character < 0xA0)) return std::string("the control character ") + name;
  std::string glyph;
  AppendUtf8(glyph, character);
  return "\"" + glyph + "\" (" + name + ")";
}

std::string NoPlaceIn(CodePage page, char32_t character) {
  return DescribeCharacter(character) + " has no place in " + CodePageName(page) + ", the table's code page";
}

StoredText NotStored(std::string problem, std::string refused = "") {
  return {false, "", std::move(problem), std::move(refused)};
}

bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The character that the program's form at the front of `program` stands
// for as the trainer shows it, and how many bytes it took.
Utf8Char NextProgramCharacter(std::string_view program) {
  const auto byte = static_cast<uint8_t>(program[0]);
  if (byte == kBreveUByte) return {kBreveSmallU, 1};
  if (byte == '^' && program.size() > 1 && std::string_view("cghjsCGHJS").find(program[1]) != std::string_view::npos) {
    return {DecodeUtf8(FromProgramText(program.substr(0, 2))).CodePoint, 2};
  }
  return {byte < 0x80 ? char32_t{byte} : kCp437Glyphs[byte], 1};
}

}  // namespace

const char* CodePageName(CodePage page) {
  switch (page) {
    case CodePage::kCodePage437: return "code page 437";
    case CodePage::kCodePage850: return "code page 850";
    case CodePage::kWindows1252: return "Windows-1252";
    case CodePage::kUtf8: return "UTF-8";
    default: return "an unknown code page";
  }
}

bool AppendStoredAsUtf8(std::string& out, CodePage page, std::string_view stored, bool circumflex_forms) {
  if (StoresProgramForm(page)) {
    if (circumflex_forms) {
      AppendFromProgramText(out, stored);
    } else {
      AppendGlyphsUtf8(out, stored);
    }
    return true;
  }
  bool whole = true;
  while (!stored.empty()) {
    const Utf8Char next = NextStoredCharacter(page, stored);
    whole = whole && next.CodePoint != kNoCharacter;
    if (page == CodePage::kUtf8 && next.CodePoint != kNoCharacter) {
      out.append(stored.substr(0, static_cast<size_t>(next.Length)));
    } else {
      AppendUtf8(out, next.CodePoint);
    }
    stored.remove_prefix(static_cast<size_t>(next.Length));
  }
  return whole;
}

std::string StoredAsUtf8(CodePage page, std::string_view stored, bool circumflex_forms) {
  std::string out;
  AppendStoredAsUtf8(out, page, stored, circumflex_forms);
  return out;
}

StoredText Utf8AsStored(CodePage page, std::string_view utf8) {
  StoredText result;
  if (page == CodePage::kUnknown) return NotStored("the table's code page is not known");
  if (page == CodePage::kCodePage437) {
    const ProgramText text = ToProgramText(utf8);
    return {text.Fits, text.Bytes, text.Problem, ""};
  }
  while (!utf8.empty()) {
    const Utf8Char c = DecodeUtf8(utf8);
    if (c.CodePoint == kNoCharacter && c.Length == 1) {
      char problem[64];
      std::snprintf(problem, sizeof problem, "not valid UTF-8 (byte 0x%02X)", static_cast<uint8_t>(utf8[0]));
      return NotStored(problem);
    }
    utf8.remove_prefix(static_cast<size_t>(c.Length));
    char32_t letter = c.CodePoint;
    if (!utf8.empty()) {
      const Utf8Char mark = DecodeUtf8(utf8);
      if (const char32_t composed = ComposedLetter(letter, mark.CodePoint); composed != 0) {
        letter = composed;
        utf8.remove_prefix(static_cast<size_t>(mark.Length));
      }
    }
    if (IsControlCharacter(letter)) return NotStored(DescribeCharacter(letter) + " cannot be stored in a word");
    if (!AppendInPage(result.Bytes, page, letter)) {
      std::string refused;
      AppendUtf8(refused, letter);
      return NotStored(NoPlaceIn(page, letter), refused);
    }
  }
  return result;
}

bool StoredAsProgramForm(CodePage page, std::string_view stored, std::string& program) {
  if (StoresProgramForm(page)) {
    program.assign(stored);
    return true;
  }
  program.clear();
  bool whole = true;
  while (!stored.empty()) {
    const auto byte = static_cast<uint8_t>(stored[0]);
    if (byte < 0x80) {  // ASCII, and the control bytes, are the same bytes in the program's form
      program += stored[0];
      stored.remove_prefix(1);
      continue;
    }
    const Utf8Char next = NextStoredCharacter(page, stored);
    stored.remove_prefix(static_cast<size_t>(next.Length));
    if (next.CodePoint == kNoCharacter || !AppendProgramForm(program, next.CodePoint)) {
      program += '?';
      whole = false;
    }
  }
  return whole;
}

std::string StoredAsProgramForm(CodePage page, std::string_view stored) {
  std::string program;
  StoredAsProgramForm(page, stored, program);
  return program;
}

StoredText ProgramFormAsStored(CodePage page, std::string_view program) {
  if (page == CodePage::kUnknown) return NotStored("the table's code page is not known");
  if (page == CodePage::kCodePage437) return {true, std::string(program), "", ""};
  StoredText result;
  while (!program.empty()) {
    const auto byte = static_cast<uint8_t>(program[0]);
    if (byte < 0x80 && byte != '^') {
      result.Bytes += program[0];
      program.remove_prefix(1);
      continue;
    }
    const Utf8Char next = NextProgramCharacter(program);
    const std::string_view letter = program.substr(0, static_cast<size_t>(next.Length));
    program.remove_prefix(letter.size());
    if (!AppendInPage(result.Bytes, page, next.CodePoint)) {
      return NotStored(NoPlaceIn(page, next.CodePoint), std::string(letter));
    }
  }
  return result;
}

size_t WholeLettersWithin(CodePage page, std::string_view stored, size_t width) {
  if (stored.size() <= width) return stored.size();
  size_t end = width;
  if (page == CodePage::kUtf8) {
    // A continuation byte at the cut belongs to the letter before it.
    while (end > 0 && (static_cast<uint8_t>(stored[end]) & 0xC0) == 0x80) --end;
    return end;
  }
  if (StoresProgramForm(page) && end > 0 && stored[end - 1] == '^') {
    const Utf8Char letter = NextProgramCharacter(stored.substr(end - 1));
    if (letter.Length == 2) --end;
  }
  return end;
}
