/*
 * Puts code page findings into words for the user and looks for bytes that code page 437 words may
 * not hold. The three functions share no state; the table of drivers serves ForeignCodePage alone.
 */
#include "tool/tables/code_page_driver.h"

#include <cstdio>

#include "text/text_conversion.h"
#include "tool/tables/check_records.h"
#include "tool/tool_commands.h"

namespace {

struct NamedDriver {
  uint8_t Byte;      // header byte 29
  const char* Name;  // the code page it names
};
constexpr NamedDriver kOtherDrivers[] = {
    {0x02, "850 (MS-DOS International)"}, {0x03, "1252 (Windows ANSI)"}, {0x04, "Macintosh Roman"},
    {0x26, "866 (MS-DOS Russian)"}, {0x57, "1252 (Windows ANSI)"}, {0x58, "1252 (Windows Western European)"},
    {0x59, "1252 (Windows Spanish)"}, {0x64, "852 (MS-DOS Eastern European)"}, {0x65, "866 (MS-DOS Russian)"},
    {0xC8, "1250 (Windows Eastern European)"}, {0xC9, "1251 (Windows Cyrillic)"}};

}  // namespace

std::string ForeignCodePage(uint8_t driver) {
  // Tested before the list, so that an empty result means the driver names no other page; 0x57
  // gives "code page 1252 (Windows ANSI)".
  if (driver == 0 || IsCodePage437Driver(driver)) return "";
  for (const NamedDriver& named : kOtherDrivers) {
    if (named.Byte == driver) return std::string("code page ") + named.Name;
  }
  return "another code page";
}

// Only reports: the caller has to stop and pass the exit code on.
int RefuseUnknownCodePage(const std::string& refusal, const std::string& path, const CodePageJudgement& judged) {
  ReportError(refusal + ": the code page of its words is " + DescribeCodePageJudgement(judged) +
              "; words written into it would not read alike with the others");
  std::fprintf(stderr, "\"nelvas-table check %s\" tells more.\n", PrintableUtf8(path).c_str());
  return kExitFileError;
}

// An offset of 0 is a find, so callers must compare with -1.
int FirstForeignWordByte(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsCodePage437WordByte(static_cast<uint8_t>(text[i]))) return static_cast<int>(i);
  }
  return -1;
}
