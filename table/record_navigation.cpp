// Moving between records: each move reads the record window straight from
// the file with one positioned read; nothing is cached or read ahead, so
// going to the current record again brings the buffer in step with the file.
#include <algorithm>

#include "seam/file_ops.h"
#include "table/table_internal.h"
#include "table/table_io.h"
#include "table/word_table.h"

namespace {

// The status of a window read that delivered `done` bytes of fewer than
// asked (-1 when it failed), as ReadTableBytes reports it, and the rest of
// the window zeroed. Out of line: the whole window, nearly every read,
// returns without it.
[[gnu::noinline]] int16_t FinishPartWindow(WordTable& table, ssize_t done) {
  const int16_t status = done < 0 ? StatusOfErrno() : ShortTableReadStatus(table);
  const size_t delivered = done < 0 ? 0 : static_cast<size_t>(done);
  std::fill(table.RecordBuffer.begin() + static_cast<ptrdiff_t>(delivered),
            table.RecordBuffer.begin() + table.RecordLength, 0);
  return status;
}

}  // namespace

int16_t LoadRecord(WordTable& table, int32_t k) {
  if (table.TableFile < 0) return kFileNotOpen;
  // The buffer always has RecordLength + 1 bytes while the file is open;
  // the guard keeps a handle in any other state from being read past.
  if (table.RecordBuffer.size() < size_t{table.RecordLength}) return kFileNotOpen;
  if (table.RecordLength == 0) return 0;
  // One read straight from the file services: every call between the walk
  // and the system call costs a mispredicted return once the call is back.
  const ssize_t done =
      FileOps.ReadAt(table.TableFile, table.RecordBuffer.data(), table.RecordLength, WindowPosition(table, k));
  if (done == static_cast<ssize_t>(table.RecordLength)) return 0;
  return FinishPartWindow(table, done);
}

void GoToRecord(WordTable& table, int32_t k) {
  if (k > table.RecordCount || k < 1) {
    TableStatus = kRecordOutOfRange;
    return;
  }
  TableStatus = LoadRecord(table, k);
  table.CurrentRecord = k;
}

void NextRecord(WordTable& table) {
  if (table.CurrentRecord >= table.RecordCount) {
    EndOfTable = true;
    TableStatus = 0;
    return;
  }
  table.CurrentRecord += 1;
  TableStatus = LoadRecord(table, table.CurrentRecord);
}
