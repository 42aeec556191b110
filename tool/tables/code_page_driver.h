// The table tool's side of a table's code page: the refusal of a table
// whose code page is not known, and the names that repair --mark-cp437
// gives the drivers of header byte 29.
//
// Every command judges the code page of the table it works on once
// (table/table_code_page.h) and reads and writes its words in it. A table
// whose code page cannot be told (byte 29 names one the programs do not
// read, or names none and its words hold two encodings) is read as code
// page 437, as the storage holds it, but takes no word: whatever it were
// written in, some of its words would then be in another encoding than
// the rest, which no reader reads right.
#ifndef NELVAS_TOOL_TABLES_CODE_PAGE_DRIVER_H_
#define NELVAS_TOOL_TABLES_CODE_PAGE_DRIVER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "text/code_page_judgement.h"

// The code page that `driver` names when it is neither 0 nor one of 437:
// "code page 1252 (Windows ANSI)", or "another code page" for a driver not
// known here. Empty for 0 and the drivers of 437.
std::string ForeignCodePage(uint8_t driver);
// Refuses to write words into the table at `path`, whose code page is not
// known as `judged` says: "nelvas-table: ", `refusal` (which names the
// table), how the code page was judged and the way on, "nelvas-table check",
// on standard error. Returns the exit code, 3.
int RefuseUnknownCodePage(const std::string& refusal, const std::string& path, const CodePageJudgement& judged);

// The offset in `text` of its first byte that IsCodePage437WordByte
// refuses; -1 when there is none.
int FirstForeignWordByte(std::string_view text);

#endif  // NELVAS_TOOL_TABLES_CODE_PAGE_DRIVER_H_
