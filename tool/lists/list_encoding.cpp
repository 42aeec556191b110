#include "tool/lists/list_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>

#include "text/ascii_case.h"
#include "text/code_page_437.h"

namespace {

constexpr char32_t kNoCharacter = 0;  // a byte that code page 1252 leaves undefined

// The characters of code page 1252 for the bytes 0x80 to 0x9F; the others
// are those of Latin-1.
constexpr char32_t kCp1252Specials[32] = {
    0x20AC, kNoCharacter, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030,       0x0160, 0x2039, 0x0152, kNoCharacter, 0x017D, kNoCharacter,
    kNoCharacter, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122,       0x0161, 0x203A, 0x0153, kNoCharacter, 0x017E, 0x0178};

// The bytes of ä ö ü ß Ä Ö Ü in each single-byte encoding, to judge which
// one a list was saved in.
constexpr std::string_view kGermanLettersLatin1 = "\xE4\xF6\xFC\xDF\xC4\xD6\xDC";
constexpr std::string_view kGermanLettersCp437 = "\x84\x94\x81\xE1\x8E\x99\x9A";

bool IsLatin1Control(unsigned char byte) { return byte >= 0x80 && byte < 0xA0; }

char32_t Cp1252Character(unsigned char byte) { return IsLatin1Control(byte) ? kCp1252Specials[byte - 0x80] : byte; }

// Where `bytes` stops being well-formed UTF-8, or npos when it never does.
size_t FirstMalformedByte(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    // ASCII, most of a list, eight bytes at a look.
    uint64_t eight = 0;
    if (at + sizeof eight <= bytes.size()) {
      std::memcpy(&eight, bytes.data() + at, sizeof eight);
      if ((eight & 0x8080808080808080) == 0) {
        at += sizeof eight;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Utf8Char c = DecodeUtf8(bytes.substr(at));
    if (c.CodePoint == 0xFFFD && c.Length == 1 && static_cast<unsigned char>(bytes[at]) >= 0x80) return at;
    at += static_cast<size_t>(c.Length);
  }
  return std::string_view::npos;
}

size_t FirstUndefinedCp1252Byte(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (Cp1252Character(static_cast<unsigned char>(bytes[at])) == kNoCharacter && bytes[at] != '\0') return at;
  }
  return std::string_view::npos;
}

std::string ByteProblem(const char* encoding, std::string_view bytes, size_t at) {
  char problem[64];
  std::snprintf(problem, sizeof problem, "not valid %s (byte 0x%02X in column %zu)", encoding,
                static_cast<unsigned char>(bytes[at]), at + 1);
  return problem;
}

// What the bytes of a whole list show about its encoding.
struct ByteCensus {
  bool Utf8 = true;         // every line is well-formed UTF-8
  bool Latin1Controls = false;  // some byte from 0x80 to 0x9F
  bool Cp1252Gaps = false;  // some byte that code page 1252 leaves undefined
  bool Nul = false;         // some NUL byte
  size_t GermanLatin1 = 0;  // bytes that are German letters in Latin-1 and code page 1252
  size_t GermanCp437 = 0;   // bytes that are German letters in code page 437
};

ByteCensus TakeCensus(const std::vector<std::string_view>& lines) {
  ByteCensus census;
  for (const std::string_view line : lines) {
    census.Utf8 = census.Utf8 && FirstMalformedByte(line) == std::string_view::npos;
    census.Cp1252Gaps = census.Cp1252Gaps || FirstUndefinedCp1252Byte(line) != std::string_view::npos;
    for (const char c : line) {
      census.Nul = census.Nul || c == '\0';
      census.Latin1Controls = census.Latin1Controls || IsLatin1Control(static_cast<unsigned char>(c));
      if (static_cast<unsigned char>(c) < 0x80) continue;
      census.GermanLatin1 += kGermanLettersLatin1.find(c) != std::string_view::npos;
      census.GermanCp437 += kGermanLettersCp437.find(c) != std::string_view::npos;
    }
  }
  return census;
}

}  // namespace

bool ReadEncodingName(const std::string& name, ListEncoding& encoding) {
  const std::string lower = LowerAscii(name);
  if (lower == "utf8" || lower == "utf-8") {
    encoding = ListEncoding::kUtf8;
  } else if (lower == "latin1" || lower == "latin-1" || lower == "iso-8859-1" || lower == "iso8859-1") {
    encoding = ListEncoding::kLatin1;
  } else if (lower == "cp1252" || lower == "windows-1252") {
    encoding = ListEncoding::kCp1252;
  } else if (lower == "cp437" || lower == "ibm437") {
    encoding = ListEncoding::kCp437;
  } else {
    return false;
  }
  return true;
}

const char* EncodingOption(ListEncoding encoding) {
  switch (encoding) {
    case ListEncoding::kUtf8: return "utf8";
    case ListEncoding::kLatin1: return "latin1";
    case ListEncoding::kCp1252: return "cp1252";
    case ListEncoding::kCp437: return "cp437";
  }
  return "";
}

const char* EncodingTitle(ListEncoding encoding) {
  switch (encoding) {
    case ListEncoding::kUtf8: return "UTF-8";
    case ListEncoding::kLatin1: return "Latin-1";
    case ListEncoding::kCp1252: return "cp1252";
    case ListEncoding::kCp437: return "cp437";
  }
  return "";
}

std::string Utf8LineProblem(std::string_view bytes) {
  const size_t bad = FirstMalformedByte(bytes);
  return bad == std::string_view::npos ? "" : ByteProblem("UTF-8", bytes, bad);
}

std::string DecodeListLine(std::string_view bytes, ListEncoding encoding, std::string& utf8) {
  utf8.clear();
  if (encoding == ListEncoding::kUtf8) {
    std::string problem = Utf8LineProblem(bytes);
    if (problem.empty()) utf8.assign(bytes);
    return problem;
  }
  if (encoding == ListEncoding::kCp1252) {
    if (const size_t bad = FirstUndefinedCp1252Byte(bytes); bad != std::string_view::npos) {
      return ByteProblem("cp1252", bytes, bad);
    }
  }
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Below 128 all are ASCII, so tabs and line ends stay what they are.
    if (byte < 0x80) {
      utf8 += c;
    } else if (encoding == ListEncoding::kCp437) {
      AppendUtf8(utf8, kCp437Glyphs[byte]);
    } else {
      AppendUtf8(utf8, encoding == ListEncoding::kCp1252 ? Cp1252Character(byte) : char32_t{byte});
    }
  }
  return "";
}

bool HoldsLatin1Controls(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return IsLatin1Control(static_cast<unsigned char>(c)); });
}

std::vector<ListEncoding> EncodingsThatRead(const std::vector<std::string_view>& lines, ListEncoding tried) {
  const ByteCensus census = TakeCensus(lines);
  if (census.Nul) return {};
  std::vector<ListEncoding> readers;
  if (census.Utf8) readers.push_back(ListEncoding::kUtf8);
  // Ties go to the Windows code page, the commonest source of a list.
  if (census.GermanLatin1 >= census.GermanCp437) {
    if (!census.Latin1Controls) readers.push_back(ListEncoding::kLatin1);
    if (census.Latin1Controls && !census.Cp1252Gaps) readers.push_back(ListEncoding::kCp1252);
    readers.push_back(ListEncoding::kCp437);
  } else {
    readers.push_back(ListEncoding::kCp437);
    if (!census.Latin1Controls) readers.push_back(ListEncoding::kLatin1);
    if (census.Latin1Controls && !census.Cp1252Gaps) readers.push_back(ListEncoding::kCp1252);
  }
  readers.erase(std::remove(readers.begin(), readers.end(), tried), readers.end());
  return readers;
}
