/*
 * Another program's file is gathered whole in memory, turned into tab-separated lines by the
 * reader for its kind, and those lines go through CheckWordListText. CheckForeignList drives this,
 * and RowsOfForeignFile chooses between the KVTML reader, the archive path and a plain refusal. A
 * failure travels back as text, from a reader's Problem to Refusal to KindRefusal; empty means
 * success, so it is looked at before the data beside it is used. Line numbers tie the stages
 * together: a spreadsheet row keeps its number as a line, which lets the sheet's own refusals be
 * merged with the checker's.
 */
#include "tool/imports/foreign_list.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "text/text_conversion.h"
#include "tool/formats/anki_collection.h"
#include "tool/formats/kvtml_document.h"
#include "tool/formats/ods_sheet.h"
#include "tool/formats/xlsx_sheet.h"
#include "tool/formats/zip_archive.h"
#include "tool/imports/anki_list.h"
#include "tool/imports/foreign_rows.h"
#include "tool/imports/kvtml_list.h"
#include "tool/tool_commands.h"

namespace {

// Reads the whole list, from its first chunk on, into `bytes`; false when
// a read failed. A file larger than kLargestForeignFile is read no further.
bool ReadWholeFile(ListReader& list, std::string& bytes, bool& too_large) {
  // The first chunk is in memory already and is taken from At on; Refill then replaces it, so it
  // must be copied before the loop.
  bytes.assign(list.Chunk, list.At, std::string::npos);
  while (Refill(list)) {
    // Tested before the chunk is added, so the string does not grow past the limit here; a file of
    // exactly the limit passes. Too large is not a failed read: the result is true, and the caller
    // must look at too_large before it uses the bytes, which are then incomplete.
    if (bytes.size() + list.Chunk.size() > kLargestForeignFile) {
      too_large = true;
      return true;
    }
    bytes += list.Chunk;
  }
  // Refill ends the loop at the end of the file and on a failed read alike; only the error number
  // tells them apart.
  return list.Reading.Error == 0;
}

// "1 sheet after the first passed over: ...", empty for a sheet alone.
std::string LaterSheetsNotice(int sheets) {
  if (sheets <= 0) return "";
  return CountOf(sheets, "sheet") + " after the first passed over: the words of the first sheet are imported";
}

// The rows of a spreadsheet's first sheet, read as the lines of a CSV
// list are: the columns its first row names, else the first two. A row
// with an error value is refused, and stands as an empty line, so that the
// rows after it keep their numbers as lines.
ForeignRows RowsOfSheet(const SheetGrid& grid, const ListOptions& options) {
  ForeignRows rows;
  rows.Options = options;
  // Replaces any separator the user gave, because AppendRow joins the cells with tabs; the other
  // options stay as given.
  rows.Options.Dialect.Separator = '\t';
  if (const std::string notice = LaterSheetsNotice(grid.LaterSheets); !notice.empty()) rows.Notices.push_back(notice);
  std::vector<std::string_view> cells;
  // One cursor walks the error cells beside the rows, which needs them in ascending order with at
  // most one entry per row: an entry left behind would never match again and would hide those
  // after it.
  auto error = grid.ErrorCells.begin();
  for (size_t k = 0; k < grid.Rows.size(); ++k) {
    const std::vector<std::string>& row = grid.Rows[k];
    cells.assign(row.begin(), row.end());
    if (error != grid.ErrorCells.end() && error->Row == k + 1) {
      rows.LineRefusals.push_back({int(k + 1), "cell " + ColumnLetters(error->Column) + std::to_string(k + 1) +
                                                   " holds the error value \"" + PrintableUtf8(error->Value) +
                                                   "\" of a formula, not a word"});
      cells.clear();
      ++error;
    }
    AppendRow(cells, rows);
  }
  return rows;
}

// The first sheet of the spreadsheet `bytes`, of `kind`.
SheetGrid GridOfSpreadsheet(std::string_view bytes, const ZipDirectory& directory, ArchiveKind kind) {
  if (kind == ArchiveKind::kOfficeOpenXml) return ReadXlsxSheet(bytes, directory);
  SheetGrid grid;
  std::string content;
  const ZipMember* member = FindZipMember(directory, "content.xml");
  grid.Problem = member == nullptr ? "it has no member content.xml" : InflateZipMember(bytes, *member, content);
  // InflateZipMember returns the problem, empty on success, so content is parsed only once it is
  // complete.
  return grid.Problem.empty() ? ReadOdsSheet(content) : grid;
}

ForeignRows Refused(std::string refusal) {
  ForeignRows rows;
  rows.Refusal = std::move(refusal);
  return rows;
}

ForeignRows RowsOfArchive(std::string_view bytes, const ListOptions& options) {
  const ZipDirectory directory = ReadZipDirectory(bytes);
  if (!directory.Problem.empty()) return Refused(directory.Problem);
  if (const std::string problem = WhyZipMembersCannotBeRead(); !problem.empty()) {
    return Refused("the zip archive cannot be read: " + problem);
  }
  const ArchiveKind kind = ArchiveKindOf(bytes, directory);
  if (kind == ArchiveKind::kOther) {
    return Refused(std::string("the file is ") + ArchiveKindName(kind) +
                   ", neither an Anki package nor a spreadsheet; import reads word lists, KVTML vocabularies, "
                   "spreadsheets (.ods, .xlsx) and Anki packages (.apkg)");
  }
  if (kind == ArchiveKind::kAnkiPackage) {
    const AnkiCollection collection = ReadAnkiPackage(bytes, directory);
    if (!collection.Problem.empty()) return Refused("the Anki package cannot be read: " + collection.Problem);
    return RowsOfAnki(collection, options);
  }
  // The two other kinds have returned by now; GridOfSpreadsheet reads whatever is not Office Open
  // XML as an ODS sheet.
  const SheetGrid grid = GridOfSpreadsheet(bytes, directory, kind);
  if (!grid.Problem.empty()) return Refused("the spreadsheet cannot be read: " + grid.Problem);
  return RowsOfSheet(grid, options);
}

// Why a file of `kind` cannot be read, empty when it can.
std::string RefusalOfKind(FileKind kind) {
  switch (kind) {
    case FileKind::kOtherXml:
      return "the file is XML of another kind than a KVTML vocabulary; import reads word lists, KVTML "
             "vocabularies, spreadsheets (.ods, .xlsx) and Anki packages (.apkg)";
    case FileKind::kSqlite:
      return "the file is an SQLite database; an Anki collection is imported in its package (.apkg), as Anki "
             "exports it";
    // RowsOfForeignFile takes zip and KVTML files before it asks here, and text gets no refusal
    // from this function.
    case FileKind::kZip:
    case FileKind::kKvtml:
    case FileKind::kText: break;
  }
  return "";
}

}  // namespace

ForeignRows RowsOfForeignFile(std::string_view bytes, FileKind kind, const ListOptions& options) {
  ForeignRows rows;
  if (kind == FileKind::kKvtml) {
    const KvtmlDocument document = ReadKvtmlDocument(bytes);
    if (!document.Problem.empty()) {
      rows.Refusal = "the KVTML vocabulary cannot be read: " + document.Problem;
      return rows;
    }
    return RowsOfKvtml(document, options);
  }
  if (kind == FileKind::kZip) return RowsOfArchive(bytes, options);
  rows.Refusal = RefusalOfKind(kind);
  return rows;
}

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
  ForeignRows rows = RowsOfForeignFile(bytes, kind, options);
  // The lines are a string of their own, so the file's bytes, up to 1 GiB, can go before the check
  // builds its pairs. Clearing alone would keep the capacity.
  bytes.clear();
  bytes.shrink_to_fit();
  if (!rows.Refusal.empty()) {
    checked.KindRefusal = rows.Refusal;
    return checked;
  }
  // Read with rows.Options, not the caller's, since those carry the separator and columns the
  // lines were written for. The assignment replaces the whole of checked, so the refusals, notices
  // and reviews of the file are added after it.
  checked = CheckWordListText(rows.Text, rows.Options, widths);
  if (!rows.LineRefusals.empty()) {
    checked.Refusals.insert(checked.Refusals.end(), rows.LineRefusals.begin(), rows.LineRefusals.end());
    // The sheet's refusals were put at the end: the checker's 2 and 7 with the sheet's 5 become 2,
    // 5, 7. Being stable, the sort leaves the checker's first where both name one line.
    std::stable_sort(checked.Refusals.begin(), checked.Refusals.end(),
                     [](const LineRefusal& a, const LineRefusal& b) { return a.Line < b.Line; });
  }
  checked.KindNotices = std::move(rows.Notices);
  checked.KindReviews = std::move(rows.Reviews);
  return checked;
}
