// nelvas-table repair --mark-cp437: sets header byte 29 of a table that
// names no code page (byte 0: LibreOffice re-saves, R, pyshp) to 0x01, code
// page 437, after finding that its words are code page 437, so that readers
// that go by the byte (dbfread, dbf, in2csv) read its letters right.
#ifndef NELVAS_TOOL_TABLES_MARK_CODE_PAGE_H_
#define NELVAS_TOOL_TABLES_MARK_CODE_PAGE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/read_only_table.h"
#include "table/word_table.h"

// A character field's text that is no code page 437 as the tool writes it.
struct ForeignWord {
  int32_t Record;     // from 1
  std::string Field;  // the field's name
  std::string Text;   // the field's bytes without the blanks that fill it
  int At;             // the offset of the first byte that does not fit
};

// The words of the records 1 to `records` of the open `file` (character
// fields only) that do not fit code page 437; with `ascii_only`, those
// holding any byte beyond ASCII. At most `most` are kept, `found` counts
// them all. 0 or the failed read's status.
int16_t FindForeignWords(int file, const FoundLayout& layout, int32_t records, bool ascii_only, size_t most,
                         std::vector<ForeignWord>& kept, int32_t& found);

// Marks the open, locked file that `table` watches as code page 437 when
// its words allow it, telling what it did on standard output (and why not
// on standard error); a file removed or shortened meanwhile takes no write.
// `records` is how many the file holds. Returns the exit code.
int MarkCodePage437(TableWatch& table, const FoundLayout& layout, int32_t records, const std::string& path);

#endif  // NELVAS_TOOL_TABLES_MARK_CODE_PAGE_H_
