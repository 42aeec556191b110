// The judgement of a table's code page from byte 29, the .cpg text and the
// words, and its description.
#include "text/code_page_judgement.h"

#include <cstdio>

#include "text/ascii_case.h"
#include "text/ascii_runs.h"
#include "text/code_page_437.h"

namespace {

// The drivers of code page 437: US, and those of several countries.
constexpr uint8_t kCodePage437Drivers[] = {0x01, 0x09, 0x0B, 0x0D, 0x0F, 0x11, 0x15, 0x18, 0x19, 0x1B};

struct DriverPage {
  uint8_t Driver;  // header byte 29
  CodePage Page;   // the code page it names
};
// CodePageOfDriver looks here only after the drivers of 437 have failed to match. A driver listed
// here has its words read in the page beside it, as 0x57 in Windows-1252.
constexpr DriverPage kReadDrivers[] = {{0x02, CodePage::kCodePage850},
                                       {0x03, CodePage::kWindows1252},
                                       {0x57, CodePage::kWindows1252},
                                       {0x58, CodePage::kWindows1252},
                                       {0x59, CodePage::kWindows1252}};

// Drivers of code pages that the programs do not read, named in messages.
struct NamedDriver {
  uint8_t Driver;    // header byte 29
  const char* Name;  // the code page it names
};
// These names only fill the message that DriverName builds. An entry here does not make a page
// readable: its driver still gives kUnknown.
constexpr NamedDriver kOtherDrivers[] = {
    {0x04, "Macintosh Roman"},           {0x26, "code page 866 (MS-DOS Russian)"},
    {0x64, "code page 852 (MS-DOS Eastern European)"}, {0x65, "code page 866 (MS-DOS Russian)"},
    {0xC8, "Windows-1250 (Eastern European)"},         {0xC9, "Windows-1251 (Cyrillic)"}};

// The .cpg texts that GDAL, shapelib, QGIS and ArcGIS write.
struct CpgName {
  const char* Text;  // upper case, without blanks
  CodePage Page;     // the code page it names
};
// CodePageOfCpg compares the whole key with these, so an entry in lower case or with a blank in it
// would never match.
constexpr CpgName kCpgNames[] = {
    {"UTF-8", CodePage::kUtf8},          {"UTF8", CodePage::kUtf8},
    {"65001", CodePage::kUtf8},          {"1252", CodePage::kWindows1252},
    {"CP1252", CodePage::kWindows1252},  {"WINDOWS-1252", CodePage::kWindows1252},
    {"ANSI1252", CodePage::kWindows1252}, {"437", CodePage::kCodePage437},
    {"CP437", CodePage::kCodePage437},   {"OEM437", CodePage::kCodePage437},
    {"IBM437", CodePage::kCodePage437},  {"850", CodePage::kCodePage850},
    {"CP850", CodePage::kCodePage850},   {"OEM850", CodePage::kCodePage850},
    {"IBM850", CodePage::kCodePage850},
};

// The text of a .cpg file as compared: upper case, blanks, line ends and a
// byte-order mark left out.
std::string CpgKey(std::string_view text) {
  // The mark has to go before the comparison, or its three bytes would lead the key and no name
  // would match.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string key;
  for (const char c : text) {
    // Only the first line counts: "UTF-8", a line end and further text give "UTF-8", and a text
    // that begins with a line end gives an empty key.
    if (c == '\r' || c == '\n') break;
    // Blanks inside the name go too, so "cp 1252" becomes "CP1252".
    if (c != ' ' && c != '\t') key += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return key;
}

std::string HexByte(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

std::string DriverName(uint8_t driver) {
  if (const auto page = CodePageOfDriver(driver)) return CodePageName(*page);
  for (const NamedDriver& named : kOtherDrivers) {
    if (named.Driver == driver) return named.Name;
  }
  return "a code page not known here";
}

// Takes over the judgement with its driver byte already filled in, and turns the flags that
// NoteWord gathered into a page.
CodePageJudgement JudgeByWords(CodePageJudgement judged, const WordEvidence& words) {
  judged.Basis = CodePageBasis::kWords;
  judged.PlainAscii = !words.BeyondAscii;
  // This test comes first because plain ASCII leaves AllUtf8 true as well and would otherwise be
  // called UTF-8. A table without words ends here too.
  if (!words.BeyondAscii) {
    judged.Page = CodePage::kCodePage437;
  } else if (words.AllUtf8) {
    judged.Page = CodePage::kUtf8;
  } else if (words.AllCodePage437) {
    // Reached only when some word is not UTF-8. The bytes E1 80 80 pass both looks, being one
    // UTF-8 character and three letters of 437, and UTF-8 wins.
    judged.Page = CodePage::kCodePage437;
  } else {
    judged.Page = CodePage::kUnknown;
    judged.Mixed = words.SomeUtf8;
    // Both looks have failed here, so either number is set. With C3 A4 in record 3 and a lone 84
    // in record 7, record 3 fails as 437 and record 7 as UTF-8; SomeUtf8 is true, so the table is
    // mixed and record 7 is reported.
    judged.FirstOffendingRecord = words.SomeUtf8 ? words.FirstNotUtf8 : words.FirstNotCodePage437;
  }
  return judged;
}

}  // namespace

// "ä" passes as 0x84, but its UTF-8 form C3 A4 fails at C3, and its Windows-1252 byte E4 fails
// too.
bool IsCodePage437WordByte(uint8_t byte) { return byte <= 0xA5 || byte == 0xE1; }

bool IsCodePage437Driver(uint8_t driver) {
  for (const uint8_t ours : kCodePage437Drivers) {
    if (driver == ours) return true;
  }
  return false;
}

void NoteWord(WordEvidence& evidence, std::string_view bytes, int32_t record) {
  // Plain ASCII, as most words are, is UTF-8 and code page 437 alike and
  // adds nothing; in a word beyond it the ASCII before the first other
  // byte decodes as itself, so both looks start there.
  const size_t ascii = AsciiLength(bytes);
  if (ascii == bytes.size()) return;
  evidence.BeyondAscii = true;
  bool code_page_437 = true;
  for (const char c : bytes.substr(ascii)) code_page_437 = code_page_437 && IsCodePage437WordByte(static_cast<uint8_t>(c));
  bool utf8 = true;
  for (size_t at = ascii; at < bytes.size();) {
    const Utf8Char c = DecodeUtf8(bytes.substr(at));
    // Length 1 marks a malformed byte; a genuine U+FFFD in the word takes three bytes and stays
    // valid.
    if (c.CodePoint == 0xFFFD && c.Length == 1) utf8 = false;
    // Set even if the word turns out malformed elsewhere, so a single word such as C3 A4 84 can
    // make a table mixed.
    if (c.Length > 1) evidence.SomeUtf8 = true;
    at += static_cast<size_t>(c.Length);
  }
  // The two record numbers must be set before the flags below are updated: a flag still true means
  // that no earlier word failed. In the other order neither number would ever be set.
  if (!utf8 && evidence.AllUtf8) evidence.FirstNotUtf8 = record;
  if (!code_page_437 && evidence.AllCodePage437) evidence.FirstNotCodePage437 = record;
  evidence.AllUtf8 = evidence.AllUtf8 && utf8;
  evidence.AllCodePage437 = evidence.AllCodePage437 && code_page_437;
}

std::optional<CodePage> CodePageOfDriver(uint8_t driver) {
  if (IsCodePage437Driver(driver)) return CodePage::kCodePage437;
  for (const DriverPage& read : kReadDrivers) {
    if (read.Driver == driver) return read.Page;
  }
  return std::nullopt;
}

std::optional<CodePage> CodePageOfCpg(std::string_view text) {
  const std::string key = CpgKey(text);
  for (const CpgName& name : kCpgNames) {
    if (key == name.Text) return name.Page;
  }
  // shapelib's form: "LDID/" and the driver's number in decimal.
  if (key.rfind("LDID/", 0) == 0 && key.size() > 5 && key.size() <= 8) {
    // The key's length allows one to three digits, so the number stays at 999 or less and cannot
    // overflow.
    int driver = 0;
    for (const char c : key.substr(5)) {
      if (c < '0' || c > '9') return std::nullopt;
      driver = driver * 10 + (c - '0');
    }
    // "LDID/87" gives 0x57 and so Windows-1252. The range is checked before the cast, which would
    // otherwise turn 343 into 87 as well.
    if (driver > 0 && driver < 256) return CodePageOfDriver(static_cast<uint8_t>(driver));
  }
  return std::nullopt;
}

// The first source present decides alone: a driver or .cpg text that is not recognised gives
// kUnknown, and the later sources are not consulted.
CodePageJudgement JudgeCodePage(uint8_t driver, const std::optional<std::string>& cpg, const WordEvidence& words) {
  CodePageJudgement judged;
  judged.Driver = driver;
  if (driver != 0) {
    judged.Basis = CodePageBasis::kLanguageDriver;
    judged.Page = CodePageOfDriver(driver).value_or(CodePage::kUnknown);
    return judged;
  }
  if (cpg) {
    judged.Basis = CodePageBasis::kCpgFile;
    // Keeps the compared form for the message, so "utf-8" is shown as "UTF-8". The cut to 40 bytes
    // bounds the message only; the page is found from the full text.
    judged.CpgText = CpgKey(*cpg).substr(0, 40);
    judged.Page = CodePageOfCpg(*cpg).value_or(CodePage::kUnknown);
    return judged;
  }
  return JudgeByWords(judged, words);
}

// Relies on the fields that JudgeCodePage fills for each basis: Driver for the first, CpgText for
// the second, the flags and the record for the words.
std::string DescribeCodePageJudgement(const CodePageJudgement& judged) {
  const std::string page = CodePageName(judged.Page);
  switch (judged.Basis) {
    case CodePageBasis::kLanguageDriver:
      if (judged.Page == CodePage::kUnknown) {
        return "not known: header byte 29 (the language driver) is " + HexByte(judged.Driver) + ", which names " +
               DriverName(judged.Driver) + ", a code page that nelvas does not read";
      }
      return page + ", as header byte 29 (the language driver, " + HexByte(judged.Driver) + ") names it";
    case CodePageBasis::kCpgFile:
      if (judged.Page == CodePage::kUnknown) {
        return "not known: header byte 29 is 0, and the .cpg file beside it names \"" + judged.CpgText +
               "\", a code page that nelvas does not read";
      }
      return page + ", as the .cpg file beside it says (\"" + judged.CpgText + "\"; header byte 29 is 0)";
    default:
      break;
  }
  // Asked before the page, which is code page 437 here too and would get the general wording
  // below.
  if (judged.PlainAscii) {
    return "code page 437, the trainer's own: header byte 29 is 0, no .cpg file names one, and its words are "
           "plain ASCII";
  }
  if (judged.Page != CodePage::kUnknown) {
    return page + ", judged by its words (header byte 29 is 0 and no .cpg file names one)";
  }
  const std::string record = " (record " + std::to_string(judged.FirstOffendingRecord) + ")";
  return judged.Mixed ? "not known: header byte 29 is 0, no .cpg file names one, and its words hold UTF-8 beside "
                        "bytes that are no UTF-8" + record + ": two encodings in one table"
                      : "not known: header byte 29 is 0, no .cpg file names one, and its words are neither UTF-8 "
                        "nor the letters of code page 437" + record;
}
