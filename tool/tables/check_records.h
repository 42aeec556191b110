// Judging the records of a table for check: levels, deletion flags, UTF-8
// bytes and control bytes in words, all found in one walk over the records.
#ifndef NELVAS_TOOL_TABLES_CHECK_RECORDS_H_
#define NELVAS_TOOL_TABLES_CHECK_RECORDS_H_

#include <string>
#include <vector>

#include "table/read_only_table.h"

struct TableProblem;

// "0x0D": a byte as check names it.
std::string HexByte(int byte);

// What check reports of the records, found in one walk over them. First
// a problem for each level field that is blank, no number or outside 0 to
// 9 (at most `most_reported` of them, then one line that counts the rest),
// and one warning each for the records marked deleted, for those whose
// deletion flag is neither blank nor "*", and for those whose words hold
// UTF-8 bytes (naming at most `most_reported` of them); then a
// problem for each word (F1, F2) that holds a byte below 32 or 127 (at
// most `most_reported` of them, then one line that counts the rest).
// The UTF-8 warning is given only for a table whose code page
// (table.WordCodePage, as judged) is 437. A note follows when the table
// names no code page (header byte 29 is 0) and its words, judged to be code
// page 437, hold letters beyond ASCII, with the way to mark it as such.
// Needs a table without kUnreadable problems.
void FindAllRecordProblems(ReadOnlyTable& table, int most_reported, std::vector<TableProblem>& problems);

#endif  // NELVAS_TOOL_TABLES_CHECK_RECORDS_H_
