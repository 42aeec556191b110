// Header byte 29, the language driver: which code page it names, and what
// the tool does with a table whose driver names another one than the
// trainer's 437.
//
// The tool writes words in code page 437. Into a table whose driver names
// another code page (ogr2ogr writes 0x57, code page 1252) such words would
// leave two encodings in one file, which no reader reads right, so the
// commands that write words refuse it. A table whose driver is 0 names no
// code page; readers that go by the byte (dbfread, dbf, in2csv) then fail
// on its first letter beyond ASCII, and `repair --mark-cp437` sets it once
// the words have been found to be code page 437.
#ifndef NELVAS_TOOL_CODE_PAGE_DRIVER_H_
#define NELVAS_TOOL_CODE_PAGE_DRIVER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "text/code_page_judgement.h"

// The code page that `driver` names when it is neither 0 nor one of 437:
// "code page 1252 (Windows ANSI)", or "another code page" for a driver not
// known here. Empty for 0 and the drivers of 437.
std::string ForeignCodePage(uint8_t driver);
// Refuses to write words into a table whose `driver` names a foreign code
// page: "nelvas-table: ", `refusal` (which names the table) and the reason,
// then the ways out, on standard error. The ways out are a new table for its
// words, or, when they are plain ASCII (which reads alike in every code
// page), marking it as 437.
void RefuseForeignCodePage(const std::string& refusal, const std::string& path, uint8_t driver);

// The offset in `text` of its first byte that IsCodePage437WordByte
// refuses; -1 when there is none.
int FirstForeignWordByte(std::string_view text);

#endif  // NELVAS_TOOL_CODE_PAGE_DRIVER_H_
