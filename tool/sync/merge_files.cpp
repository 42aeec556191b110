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

// The image read whole as a table of the merge: its bytes move, nothing is copied.
void TakeImage(TableImage& image, MergeTable& table) {
  table.Header = std::move(image.Header);
  table.Layout = LayoutOf(image.Handle);
  table.Records = std::move(image.Records);
  ReadMergePairs(table);
}

}  // namespace

int ReadMergeSide(const std::string& name, MergeTable& side) {
  TableImage image{};
  if (const int refused = ReadTableForLooking(name, "merge", image)) return refused;
  // The reading judged the table as the trainer does (a count the file
  // does not hold is refused there, so no pair is lost); a merge also needs
  // both level fields, as the changing commands do.
  for (const char* field : {kLevelFieldDE, kLevelFieldED}) {
    if (FieldIndex(image.Handle, field) >= 0) continue;
    ReportError("cannot merge " + image.Path + ": it lacks one of the fields F1, F2, F12 and F21 of a word table");
    return kExitFileError;
  }
  TakeImage(image, side);
  return 0;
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
