// Moving between records: each move reads the record window straight from
// the file with one positioned read; nothing is cached or read ahead, so
// going to the current record again brings the buffer in step with the file.
#include <algorithm>

#include "table/table_internal.h"
#include "table/table_io.h"
#include "table/word_table.h"

int16_t LoadRecord(WordTable& table, int32_t k) {
  if (table.TableFile < 0) return kFileNotOpen;
  // The buffer always has RecordLength + 1 bytes while the file is open;
  // the guard keeps a handle in any other state from being read past.
  if (table.RecordBuffer.size() < size_t{table.RecordLength}) return kFileNotOpen;
  std::fill_n(table.RecordBuffer.begin(), table.RecordLength, 0);
  return ReadTableBytes(table, table.RecordBuffer.data(), table.RecordLength, WindowPosition(table, k));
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
