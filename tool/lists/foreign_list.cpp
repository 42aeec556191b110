/*
 * Turns a file written by another program into a checked word list, or into the reason it is
 * refused. CheckForeignList gathers the bytes in memory, RowsOfFile makes rows of text from a
 * KVTML vocabulary, and CheckWordListText checks those rows. Archives, other XML and SQLite
 * databases get a refusal instead. A failed read sets ReadFailed, while an oversized file or a
 * refused kind fills KindRefusal; each ends the work before the check.
 */
#include "tool/lists/foreign_list.h"

#include <string>
#include <string_view>

#include "tool/formats/kvtml_document.h"
#include "tool/lists/foreign_rows.h"
#include "tool/lists/kvtml_list.h"

namespace {

// Reads the whole list, from its first chunk on, into `bytes`; false when
// a read failed. A file larger than kLargestForeignFile is read no further.
bool ReadWholeFile(ListReader& list, std::string& bytes, bool& too_large) {
  // The reader already holds a chunk: its rest, from At on, is taken before Refill brings the
  // next.
  bytes.assign(list.Chunk, list.At, std::string::npos);
  while (Refill(list)) {
    // Tested before appending, so a file of exactly the limit still passes. The result is true
    // because no read failed; the caller must look at too_large as well.
    if (bytes.size() + list.Chunk.size() > kLargestForeignFile) {
      too_large = true;
      return true;
    }
    bytes += list.Chunk;
  }
  return list.Reading.Error == 0;
}

std::string RefusalOfArchive(std::string_view bytes) {
  const ZipDirectory directory = ReadZipDirectory(bytes);
  // A directory problem comes first, since the kind is judged from that directory.
  if (!directory.Problem.empty()) return directory.Problem;
  const ArchiveKind kind = ArchiveKindOf(bytes, directory);
  if (kind == ArchiveKind::kOther) {
    return std::string("the file is ") + ArchiveKindName(kind) +
           ", neither an Anki package nor a spreadsheet; import reads word lists, KVTML vocabularies, "
           "spreadsheets (.ods, .xlsx) and Anki packages (.apkg)";
  }
  return std::string("the file is ") + ArchiveKindName(kind) + ", which import does not read yet";
}

// Why a file of `kind` cannot be read, empty when it can.
std::string RefusalOfKind(std::string_view bytes, FileKind kind) {
  switch (kind) {
    case FileKind::kZip: return RefusalOfArchive(bytes);
    case FileKind::kOtherXml:
      return "the file is XML of another kind than a KVTML vocabulary; import reads word lists, KVTML "
             "vocabularies, spreadsheets (.ods, .xlsx) and Anki packages (.apkg)";
    case FileKind::kSqlite:
      return "the file is an SQLite database; an Anki collection is imported in its package (.apkg), as Anki "
             "exports it";
    case FileKind::kKvtml:
    case FileKind::kText: break;
  }
  return "";
}

// The rows of the file, whose kind is known; Refusal says why there are none.
ForeignRows RowsOfFile(std::string_view bytes, FileKind kind, const ListOptions& options) {
  ForeignRows rows;
  if (kind == FileKind::kKvtml) {
    const KvtmlDocument document = ReadKvtmlDocument(bytes);
    if (!document.Problem.empty()) {
      rows.Refusal = "the KVTML vocabulary cannot be read: " + document.Problem;
      return rows;
    }
    return RowsOfKvtml(document, options);
  }
  rows.Refusal = RefusalOfKind(bytes, kind);
  return rows;
}

}  // namespace

CheckedList CheckForeignList(ListReader& list, FileKind kind, const ListOptions& options, const WordWidths& widths) {
  CheckedList checked;
  std::string bytes;
  bool too_large = false;
  if (!ReadWholeFile(list, bytes, too_large)) {
    checked.ReadFailed = true;
    return checked;
  }
  if (too_large) {
    checked.KindRefusal = "the file is larger than " + std::to_string(kLargestForeignFile >> 20) +
                          " MB, more than import reads of another program's file";
    return checked;
  }
  ForeignRows rows = RowsOfFile(bytes, kind, options);
  // Frees the file's memory before the check builds its pairs; rows.Text must therefore not point
  // into bytes.
  bytes.clear();
  bytes.shrink_to_fit();
  if (!rows.Refusal.empty()) {
    checked.KindRefusal = rows.Refusal;
    return checked;
  }
  checked = CheckWordListText(rows.Text, rows.Options, widths);
  // Set after the assignment above, which replaces the whole of checked and would wipe earlier
  // notices.
  checked.KindNotices = std::move(rows.Notices);
  return checked;
}
