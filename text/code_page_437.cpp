// Code page 437 glyphs and the reverse mapping used by keyboard input and
// the table tool.
#include "text/code_page_437.h"

#include <cstring>

const char32_t kCp437Glyphs[256] = {
    // 0x00: the control range has glyphs of its own on a PC screen.
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20: ASCII.
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80: accented letters and currency.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0: shades and box drawing.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: Greek letters and mathematics.
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

int UnicodeToCp437(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
  if (code_point < 0x80) return -1;
  // From byte 1: the glyphs of the control range and 127 are characters of
  // the code page too (byte 0 is drawn as a blank, which is byte 32).
  for (int byte = 1; byte < 256; ++byte) {
    if (kCp437Glyphs[byte] == code_point) return byte;
  }
  // Common look-alikes that keyboards produce for characters of the code page.
  if (code_point == 0x03B2) return 0xE1;  // Greek beta typed for sharp s
  return -1;
}

char CircumflexBase(char32_t code_point) {
  switch (code_point) {
    case 0x0108: return 'C';
    case 0x0109: return 'c';
    case 0x011C: return 'G';
    case 0x011D: return 'g';
    case 0x0124: return 'H';
    case 0x0125: return 'h';
    case 0x0134: return 'J';
    case 0x0135: return 'j';
    case 0x015C: return 'S';
    case 0x015D: return 's';
    default: return 0;
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// The glyph of one byte in UTF-8, one to three bytes.
struct Utf8Glyph {
  char Bytes[4];
  uint8_t Length;
};

constexpr Utf8Glyph EncodeGlyph(char32_t cp) {
  Utf8Glyph glyph{{0, 0, 0, 0}, 0};
  if (cp < 0x80) {
    glyph.Bytes[0] = static_cast<char>(cp);
    glyph.Length = 1;
  } else if (cp < 0x800) {
    glyph.Bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    glyph.Bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    glyph.Length = 2;
  } else {  // every glyph of the code page lies below U+10000
    glyph.Bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    glyph.Bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    glyph.Bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    glyph.Length = 3;
  }
  return glyph;
}

struct GlyphTable {
  Utf8Glyph Glyphs[256];
};

GlyphTable EncodeAllGlyphs() {
  GlyphTable table{};
  for (int byte = 0; byte < 256; ++byte) table.Glyphs[byte] = EncodeGlyph(kCp437Glyphs[byte]);
  return table;
}

const GlyphTable kGlyphTable = EncodeAllGlyphs();

}  // namespace

void AppendGlyphsUtf8(std::string& out, std::string_view bytes) {
  size_t at = out.size();
  out.resize(at + 3 * bytes.size());
  char* into = out.data();
  for (const char c : bytes) {
    const Utf8Glyph& glyph = kGlyphTable.Glyphs[static_cast<unsigned char>(c)];
    // Four bytes always fit before the end but the last: copying them
    // whole is quicker than copying Length of them.
    if (at + 4 <= out.size()) {
      std::memcpy(into + at, glyph.Bytes, 4);
    } else {
      std::memcpy(into + at, glyph.Bytes, glyph.Length);
    }
    at += glyph.Length;
  }
  out.resize(at);
}

Utf8Char DecodeUtf8(std::string_view text) {
  const Utf8Char bad{0xFFFD, 1};
  if (text.empty()) return bad;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  int length = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return bad;
  }
  if (static_cast<int>(text.size()) < length) return bad;
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return bad;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed.
  if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return bad;
  }
  return {cp, length};
}
