#include "tool/access/table_writer.h"

#include <fcntl.h>

#include <cerrno>

#include "files/file_replace.h"
#include "seam/file_ops.h"
#include "table/header_fields.h"
#include "tool/access/word_table_defaults.h"
#include "tool/tool_commands.h"

std::string EmptyWordTableBytes(int word_width, const CalendarDate& date) {
  const auto width = static_cast<uint8_t>(word_width);
  const NewTableField fields[] = {{kEsperantoField, 'C', width, 0}, {kGermanField, 'C', width, 0},
                                  {kLevelFieldDE, 'N', 1, 0}, {kLevelFieldED, 'N', 1, 0}};
  return NewTableBytes(fields, sizeof fields / sizeof fields[0], date, kCodePage437Driver);
}

int CreateTableFile(const std::string& path, const std::string& bytes, int* sync_error_out) {
  int sync_error = 0;
  if (sync_error_out != nullptr) *sync_error_out = 0;
  // O_EXCL: never overwrite a table, not even one that appeared meanwhile.
  const int file = FileOps.Create(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) return errno;
  int error = WriteWholeAt(file, bytes.data(), bytes.size(), 0);
  if (error == 0 && FileOps.Sync(file) != 0) sync_error = errno;
  if (FileOps.Close(file) != 0 && error == 0) error = errno;
  // A table that could not be written whole is no table: it goes again.
  if (error != 0) {
    FileOps.Unlink(path.c_str());
    return error;
  }
  if (sync_error == 0) sync_error = SyncDirectoryOf(path);
  if (sync_error_out != nullptr) *sync_error_out = sync_error;
  return 0;
}

int WriteRewrittenTable(WordTable& table, const std::string& path, const RewrittenTable& rewritten, const char* verb) {
  std::string failure;
  // The lock held on the old file: its name must still lead to it at the
  // rename, and no rewrite of this process is writing a new file beside it.
  const ReplaceOutcome outcome = ReplaceFile({path, table.TableFile, "table"}, PiecesOf(rewritten), failure);
  CloseTable(table);  // nothing was written through it: the old file stays as it was
  switch (outcome) {
    case ReplaceOutcome::kReplaced:
      return kExitSuccess;
    case ReplaceOutcome::kReplacedNotDurable:
      ReportError("the change to " + path + " is made, but a power cut soon may undo it: " + failure);
      return kExitNotDurable;
    case ReplaceOutcome::kNotReplaced:
      break;
  }
  ReportError(std::string("cannot ") + verb + " " + path + ": " + failure);
  return kExitFileError;
}
