// The code page of a table file's words, judged as text/code_page_judgement.h
// says from what the file and its neighbour hold: header byte 29, the .cpg
// file beside the table (read only when byte 29 is 0), and the bytes of its
// character fields (read only when neither names a code page). The trainer
// judges its table once at the start, every command of the table tool the
// table it reads or changes, and merge each of the tables it joins.
#ifndef NELVAS_TABLE_TABLE_CODE_PAGE_H_
#define NELVAS_TABLE_TABLE_CODE_PAGE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "table/read_only_table.h"
#include "table/word_table.h"
#include "text/code_page_judgement.h"

// The .cpg file that GDAL and shapelib write beside the table `path`: its
// suffix replaced by ".cpg" (".CPG" beside a ".DBF"), or ".cpg" added to a
// name without one.
std::string CpgFileBeside(const std::string& path);
// The first line of the .cpg file beside `path` (at most 64 bytes are
// read); nullopt when there is none or it cannot be read.
std::optional<std::string> ReadCpgFileBeside(const std::string& path);

// Judges the code page of the open `table` of the file `path` (as opened,
// ".dbf" added) and keeps it in the handle's WordCodePage. Returns 0, or
// the status of a read of the header byte or the words that failed; the
// handle's page then stays code page 437 and `judged` says so. The current
// record is left as it was.
int16_t JudgeTableCodePage(WordTable& table, const std::string& path, CodePageJudgement& judged);
// The same for a file opened as `file` whose layout was found as `layout`,
// for the tool's commands that judge the layout before they open a handle.
int16_t JudgeCodePageOfFile(int file, const FoundLayout& layout, const std::string& path,
                            CodePageJudgement& judged);

#endif  // NELVAS_TABLE_TABLE_CODE_PAGE_H_
