// What a file given as a word list is, told by its first bytes.
//
// This is the one place that decides it, before anything of the file is
// read as lines: another program's file (a zip archive such as .xlsx, .ods
// or .apkg, KVTML, an SQLite collection), as tool/formats/file_kind.h tells
// by its content; a list of lines in UTF-8 or a single-byte encoding;
// UTF-16 by its byte-order mark; and text that import does not read, which
// gets a message saying what it is instead of one about its bytes: UTF-16
// without its mark and UTF-32, told by their zero bytes (a list of words
// holds none).
#ifndef NELVAS_TOOL_LISTS_LIST_KIND_H_
#define NELVAS_TOOL_LISTS_LIST_KIND_H_

#include <string>
#include <string_view>

#include "tool/formats/file_kind.h"

enum class ListFileKind {
  kLines,              // text in UTF-8 or a single-byte encoding, read as lines
  kUtf16LittleEndian,  // UTF-16 with the byte-order mark FF FE
  kUtf16BigEndian,     // UTF-16 with the byte-order mark FE FF
  kUtf16WithoutMark,   // UTF-16 without a byte-order mark: a zero byte at every other place
  kUtf32,              // UTF-32, with its mark or without: three zero bytes of four
  kOtherFormat         // another program's file, of the format in Format
};

// What the file is, and how its text goes on.
struct ListFileJudgement {
  ListFileKind Kind = ListFileKind::kLines;
  FileKind Format = FileKind::kText;  // for kOtherFormat: which
  bool BigEndian = false;           // for UTF-16 without a mark and UTF-32: the high byte comes first
  bool CarriageReturnEnds = false;  // lines end in a carriage return alone, as old Macs wrote them
};

// Judges a file by `start`, its first bytes as one read gave them (a few
// kilobytes are enough; a shorter start, as a pipe may give, is judged as
// it is).
ListFileJudgement JudgeListFile(std::string_view start);

// True when `text` ends its lines in carriage returns alone: it holds one,
// and no line feed.
bool EndsLinesInCarriageReturns(std::string_view text);

// Why a file of `judgement` is no list that import reads, and what to do;
// empty for a list it reads.
std::string RefusalOfListFile(const ListFileJudgement& judgement);

#endif  // NELVAS_TOOL_LISTS_LIST_KIND_H_
