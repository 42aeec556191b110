// What a file handed to import is, judged by its first bytes and, for a
// zip archive, by the members it holds: never by its name, which a
// download or a copy may have changed.
//
//   - a zip archive ("PK\3\4"): an Anki package when it holds a collection
//     (collection.anki21b, collection.anki21 or collection.anki2), an
//     OpenDocument spreadsheet when its member "mimetype" says so, an Office
//     Open XML workbook when it holds xl/workbook.xml, else an archive of
//     something else;
//   - XML ("<?xml", or a first element): a KVTML vocabulary when its first
//     element is <kvtml>, else XML of another kind;
//   - an SQLite database ("SQLite format 3" and a NUL): a collection taken
//     out of its package;
//   - anything else is text, the word lists of CSV and TSV.
#ifndef NELVAS_TOOL_FORMATS_FILE_KIND_H_
#define NELVAS_TOOL_FORMATS_FILE_KIND_H_

#include <string_view>

#include "tool/formats/zip_archive.h"

enum class FileKind {
  kText,         // a word list of lines
  kZip,          // a zip archive: ArchiveKindOf tells more
  kKvtml,        // a KVTML vocabulary
  kOtherXml,     // XML whose first element is not <kvtml>
  kSqlite        // an SQLite database
};

enum class ArchiveKind {
  kAnkiPackage,   // holds an Anki collection
  kOpenDocument,  // an OpenDocument spreadsheet (.ods)
  kOfficeOpenXml, // an Office Open XML workbook (.xlsx)
  kOther          // a zip archive of something else
};

// The kind of a file that begins with `start` (its first few kilobytes).
FileKind FileKindOf(std::string_view start);

// What the zip archive `bytes`, whose directory is `directory`, holds.
ArchiveKind ArchiveKindOf(std::string_view bytes, const ZipDirectory& directory);

// "an Anki package", "a spreadsheet", "a zip archive of something else".
const char* ArchiveKindName(ArchiveKind kind);

#endif  // NELVAS_TOOL_FORMATS_FILE_KIND_H_
