#include "tool/sync/merge_files.h"

#include <sys/stat.h>

#include <utility>

#include "pairs/word_pairs.h"
#include "seam/file_ops.h"
#include "tool/access/table_access.h"
#include "tool/tool_commands.h"

namespace {

bool IsEmptyFile(const std::string& name) {
  struct stat status {};
  return FileOps.StatPath(TableFileName(name).c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         status.st_size == 0;
}

// The image read whole as our table of the merge: its bytes move, nothing is copied.
void TakeImage(TableImage& image, MergeTable& table) {
  table.Header = std::move(image.Header);
  table.Layout = LayoutOf(image.Handle);
  table.Records = std::move(image.Records);
  ReadMergePairs(table);
}

}  // namespace

namespace {

// Whether a merge can take `handle`'s table: it needs both level fields,
// as the changing commands do. Says why not on standard error.
bool HasLevelFields(const WordTable& handle, const std::string& path) {
  for (const char* field : {kLevelFieldDE, kLevelFieldED}) {
    if (FieldIndex(handle, field) >= 0) continue;
    ReportError("cannot merge " + path + ": it lacks one of the fields F1, F2, F12 and F21 of a word table");
    return false;
  }
  return true;
}

// Reads their header, the layout of their open `handle`, and their pairs
// with what the merged table may take of their records, a block at a time.
int16_t KeepTheirTable(const ReadOnlyTable& table, WordTable& handle, MergeTable& side) {
  side.Header.assign(table.Layout.HeaderLength, '\0');
  if (const int16_t status =
          ReadBytesAt(handle.TableFile, reinterpret_cast<uint8_t*>(side.Header.data()), side.Header.size(), 0)) {
    return status;
  }
  side.Layout = LayoutOf(handle);  // also for a table without records
  int32_t failed = 0;
  return ForEachRecordBlock(handle, table.Layout.RecordCount, failed, [&](const RecordBlock& block) {
    KeepMergeRecordsOfBlock(side, handle, block, table.Layout.RecordCount);
  });
}

}  // namespace

int ReadMergeSide(const std::string& name, MergeTable& side) {
  ReadOnlyTable table;
  LayoutJudgement layout;
  CodePageJudgement code_page;
  // The opening judged the table as the trainer does (a count the file
  // does not hold is refused there, so no pair is lost).
  if (const int refused = OpenTableForLooking(name, "merge", LookRefuses::kUnserved, table, layout, code_page)) {
    return refused;
  }
  WordTable handle;
  OpenReadingHandle(table, handle);
  if (!HasLevelFields(handle, table.Path)) {
    CloseReadOnlyTable(table);
    return kExitFileError;
  }
  const int16_t status = KeepTheirTable(table, handle, side);
  CloseReadOnlyTable(table);
  if (status == 0) return 0;
  ReportError("cannot read " + table.Path + ": " + ReadFailure(status));
  return kExitFileError;
}

int JudgeMergeSide(const std::string& name, bool base) {
  // The reading of a whole table, and the walk, refuse a table that lacks
  // a field of a word table, level fields among them.
  return base && IsEmptyFile(name) ? 0 : JudgeTableForLooking(name, "merge");
}

int ReadMergeBase(const std::string& name, MergeTable& base) {
  if (IsEmptyFile(name)) return 0;
  std::string path;
  // The walk refuses, as the reading of a whole table does, a table that
  // lacks a field of a word table.
  return WalkTableBlocksForLooking(name, "merge", path, [&](WordTable& handle, const RecordBlock& block) {
    KeepMergePairsOfBlock(base, handle, block, handle.RecordCount);
  });
}

int OpenOurTable(const std::string& name, WordTable& table, std::string& path, MergeTable& ours) {
  TableImage image{};
  if (const int refused = OpenTableForChange(name, "merge into", table, image)) return refused;
  path = image.Path;
  TakeImage(image, ours);
  return 0;
}
