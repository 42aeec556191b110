// Opening and closing a table: the header and field descriptors are read
// once at opening and checked against the limits of the handle; closing
// brings the header's date and record count up to date after a write.
#include <algorithm>
#include <cstring>

#include "seam/clock.h"
#include "table/header_fields.h"
#include "table/read_only_table.h"
#include "table/table_internal.h"
#include "table/table_io.h"
#include "table/table_lock.h"
#include "table/word_table.h"

namespace {

void ReleaseBuffer(WordTable& table) { std::vector<uint8_t>().swap(table.RecordBuffer); }

void ClearHandle(WordTable& table) {
  table.FieldCount = 0;
  for (auto& field : table.Fields) field = FieldDescriptor{"", '\0', 0, 0, 0};
  table.TableFile = -1;
  table.UpdateYear = table.UpdateMonth = table.UpdateDay = 0;
  table.RecordCount = 0;
  table.CurrentRecord = 0;
  table.DataStart = 0;
  table.RecordLength = 0;
  ReleaseBuffer(table);
  table.Modified = false;
  table.WordCodePage = CodePage::kCodePage437;
}


}  // namespace

// A file that cannot hold its own header or descriptors is refused: the
// fields it claims are not there, and a pair added to it would be written
// far past its end.
const char* WhyLayoutRefused(const FoundLayout& layout) {
  if (!layout.HeaderComplete) return "the file is shorter than a table header (32 bytes)";
  if (layout.HeaderLength < kMinHeaderLength) return "the header length is below 33 bytes";
  if (layout.RecordCount < 0) return "the record count is negative";
  if (layout.DescriptorCount > kMaxFields) return "the table has more than 50 fields";
  if (!DescriptorsComplete(layout)) return "the file ends inside its field descriptors";
  // Every field must lie inside the record's field data, the record length
  // less the deletion flag, so that no field reaches past the record buffer.
  uint32_t end = 0;
  if (!layout.Fields.empty()) end = layout.Fields.back().Offset + layout.Fields.back().Length;
  if (int64_t{end} > layout.RecordLength - 1) return "the fields do not fit into the record length";
  return nullptr;
}

namespace {

// A refused file leaves the handle as a failed opening does: cleared, with
// no open file. Returns the opening's status.
int16_t RefuseFile(WordTable& table, const char* refusal, int16_t status) {
  CloseTableFile(table.TableFile);
  ClearHandle(table);
  TableRefusal = refusal ? refusal : "";
  return refusal ? kNotATable : status;
}

// Reads the header back, sets its date and record count and writes it.
int16_t RewriteHeader(WordTable& table) {
  int16_t status = 0;
  // Read into a spare area first: when the read fails, the header read at
  // opening is what goes back, never a half-read or zeroed one.
  uint8_t fresh[kHeaderSize] = {};
  const int16_t read_status = ReadTableBytes(table, fresh, kHeaderSize, 0);
  if (read_status == 0) std::memcpy(table.Header, fresh, sizeof fresh);
  KeepFailure(status, read_status);
  PutHeaderDate(table.Header, TodaysDate());
  PutRecordCount(table.Header, table.RecordCount);
  const int16_t write_status = WriteTableBytes(table, table.Header, kHeaderSize, 0);
  NoteWriteResult(write_status);
  KeepFailure(status, write_status);
  return status;
}

}  // namespace

void OpenTable(WordTable& table, const std::string& name) {
  ClearHandle(table);
  TableRefusal = "";
  int16_t status = 0;
  uint64_t size = 0;
  const int file = OpenTableFile(TableFileName(name).c_str(), size, status);
  if (file < 0) {
    TableStatus = status;
    return;
  }
  FoundLayout layout;
  status = ReadFoundLayout(file, size, layout);
  if (status != 0) {
    table.TableFile = file;
    TableStatus = RefuseFile(table, nullptr, status);
    return;
  }
  TableStatus = OpenTableOnFile(table, file, layout);
}

int16_t OpenTableOnFile(WordTable& table, int file, const FoundLayout& layout) {
  ClearHandle(table);
  TableRefusal = "";
  table.TableFile = file;
  if (const char* refusal = WhyLayoutRefused(layout)) return RefuseFile(table, refusal, 0);
  std::memcpy(table.Header, layout.Header, sizeof table.Header);
  TakeLayout(table, layout);
  table.Watch = WatchTableFile(file, static_cast<off_t>(layout.FileSize));
  table.Modified = false;
  EndOfTable = table.RecordCount == 0;
  int16_t status = 0;
  if (table.RecordCount != 0) KeepFailure(status, LoadRecord(table, 1));
  table.CurrentRecord = 1;
  return status;
}

int16_t SyncTable(WordTable& table) {
  if (table.TableFile < 0) return kFileNotOpen;
  if (table.Modified) {
    if (const int16_t status = RewriteHeader(table); status != 0) return status;
  }
  if (FileOps.Sync(table.TableFile) != 0) return StatusOfErrno();
  // What CloseTable would write is on the disk already.
  table.Modified = false;
  return 0;
}

void CloseTable(WordTable& table) {
  ReleaseBuffer(table);
  if (table.TableFile < 0) {
    TableStatus = kFileNotOpen;
    return;
  }
  int16_t status = 0;
  if (table.Modified) KeepFailure(status, RewriteHeader(table));
  const int16_t close_status = CloseTableFile(table.TableFile);
  // A close that fails after writes may have lost them on the way to disk.
  if (table.Modified) NoteWriteResult(close_status);
  KeepFailure(status, close_status);
  // The descriptor is gone even when close reported a failure; a second
  // CloseTable must not close a number that now belongs to another file.
  table.TableFile = -1;
  TableStatus = status;
}
