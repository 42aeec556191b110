// Writing fields of the current record and appending records. Every write
// goes straight into the file with one positioned write; nothing waits for
// CloseTable but the header's date.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "table/table_internal.h"
#include "table/table_io.h"
#include "table/table_lock.h"
#include "table/word_table.h"

namespace {

bool HasCurrentRecord(const WordTable& table) {
  return table.CurrentRecord >= 1 && table.CurrentRecord <= table.RecordCount;
}

// "DD.MM.YYYY" becomes "YYYYMMDD". A shorter text is read as if filled
// with blanks, so nothing past its end is taken.
std::string StoredDate(std::string text) {
  text.resize(std::max<size_t>(text.size(), 10), ' ');
  return text.substr(6, 4) + text.substr(3, 2) + text.substr(0, 2);
}

// The header's record count follows every append at once, so that a run
// that ends abnormally (power cut, killed) leaves no records beyond the
// stated count for the next run's first append to overwrite.
int16_t WriteCountOf(WordTable& table) {
  uint8_t header[kHeaderSize] = {};
  PutRecordCount(header, table.RecordCount);
  return WriteTableBytes(table, header + kRecordCountAt, kRecordCountSize, kRecordCountAt);
}

// A record whose bytes did not reach the file is not counted: the header
// written at closing would state a record that the file does not hold, and
// the next run would find a pair of blanks or zero bytes there. The new
// record is left without a current record, so the fields written into it
// next are refused rather than written behind the table's end. Its first
// bytes may have landed over the end-of-file marker, which is put back.
void ForgetFailedAppend(WordTable& table) {
  const off_t marker_at = WindowPosition(table, table.RecordCount) - 1;
  table.RecordCount -= 1;
  WriteTableBytes(table, &kEndOfFileMarker, 1, marker_at);
}

// A write that was not even tried is a failed write too. After a failed
// append the pair's field writes find no record; the append's own failure
// is the one the learner is told of, so an earlier failure stays.
void NoteUnmadeWrite(int16_t code) {
  if (WriteFailure == 0) NoteWriteResult(code);
}

// Where the table's own bytes end: its records and the end-of-file marker.
off_t OwnEnd(const WordTable& table) { return WindowPosition(table, table.RecordCount + 1); }

}  // namespace

void PutText(WordTable& table, const std::string& name, const std::string& text) {
  // A write that cannot be made is a failed write like one the disk
  // refused: the learner's change does not reach the file either way.
  if (!HasCurrentRecord(table)) {
    TableStatus = kNoCurrentRecord;
    NoteUnmadeWrite(kNoCurrentRecord);
    return;
  }
  const int index = FindField(table, name);
  if (index < 0) return NoteUnmadeWrite(kNoSuchField);
  const FieldDescriptor& field = table.Fields[index];
  // A shorter text is filled with blanks, the filler of the file format.
  std::string bytes = text.substr(0, field.Length);
  bytes.resize(field.Length, ' ');
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const off_t position = RecordOffset(table, table.CurrentRecord) + static_cast<off_t>(FieldOffsetInRecord(field));
  const int16_t status = WriteTableBytes(table, data, bytes.size(), position);
  table.Modified = true;
  // The buffer follows the file: a field read back before the next move
  // gives what was written. After a failed write the file may not hold it,
  // so the buffer keeps what was read.
  if (status == 0 && size_t{field.Offset} + field.Length <= table.RecordBuffer.size()) {
    std::memcpy(table.RecordBuffer.data() + field.Offset, data, bytes.size());
  }
  NoteWriteResult(status);
  TableStatus = status;
}

namespace {

// The text of `value` for `field` by its type; false for a type that
// PutValue leaves alone.
bool FormFieldText(const FieldDescriptor& field, const FieldValue& value, std::string& text) {
  switch (field.FieldType) {
    case 'C':
      text = value.Text;
      return true;
    case 'N':
      text = FormatFixedPoint(value.Number, field.Decimals, field.Length);
      return true;
    case 'D':
      text = StoredDate(value.Text);
      return true;
    case 'L':
      text = value.Truth ? "T" : "F";
      return true;
    default:
      // Fields of other types are written as raw text with PutText only.
      return false;
  }
}

}  // namespace

void PutValue(WordTable& table, const std::string& name, const FieldValue& value) {
  const int index = FindField(table, name);
  if (index < 0) return NoteUnmadeWrite(kNoSuchField);
  std::string text;
  if (FormFieldText(table.Fields[index], value, text)) PutText(table, name, text);
}

int16_t FormFieldBytes(const WordTable& table, const std::string& name, const FieldValue& value,
                       std::string& bytes) {
  const int index = FieldIndex(table, name);
  if (index < 0) return kNoSuchField;
  const FieldDescriptor& field = table.Fields[index];
  if (!FormFieldText(field, value, bytes)) return kNoSuchField;
  bytes.resize(field.Length, ' ');  // cut, or filled with blanks, as PutText writes it
  return 0;
}

int16_t PutRecordFields(WordTable& table, const std::vector<uint8_t>& fields) {
  const size_t count = table.RecordLength > 0 ? table.RecordLength - 1u : 0u;
  if (!HasCurrentRecord(table) || fields.size() < count) {
    NoteUnmadeWrite(kNoCurrentRecord);
    return kNoCurrentRecord;
  }
  const int16_t status = WriteTableBytes(table, fields.data(), count, WindowPosition(table, table.CurrentRecord));
  table.Modified = true;
  if (status == 0 && table.RecordBuffer.size() >= count) std::copy_n(fields.begin(), count, table.RecordBuffer.begin());
  NoteWriteResult(status);
  return status;
}

void AppendRecord(WordTable& table) {
  // A count at the largest 32-bit number cannot grow; the table is full.
  if (table.RecordCount == INT32_MAX) {
    TableStatus = EFBIG;
    NoteWriteResult(EFBIG);
    return;
  }
  // Another program that appended since the opening would have its record
  // overwritten by this one: nothing is appended, and no record is current.
  if (const int16_t grown = CheckTableFileBeforeAppend(table.Watch, OwnEnd(table))) {
    TableStatus = grown;
    NoteWriteResult(grown);
    table.CurrentRecord = 0;
    return;
  }
  table.RecordCount += 1;
  const int32_t n = table.RecordCount;
  const size_t length = table.RecordLength;
  int16_t status = kFileNotOpen;
  if (table.RecordBuffer.size() == length + 1) {
    std::fill_n(table.RecordBuffer.begin(), length, kBlank);
    table.RecordBuffer[length] = kEndOfFileMarker;
    // The new record starts at its deletion flag, one byte before its window.
    status = WriteTableBytes(table, table.RecordBuffer.data(), length + 1,
                          WindowPosition(table, n) - 1);
    if (status == 0) {
      status = WriteCountOf(table);
    } else {
      ForgetFailedAppend(table);
    }
  }
  NoteWriteResult(status);
  table.CurrentRecord = n;
  table.Modified = true;
  TableStatus = status;
}

namespace {

// Takes back records appended after the `before` counted ones: the count
// before goes back (a count cut short may have landed in part) and the
// marker behind the records counted before.
void TakeBackAppended(WordTable& table, int32_t before) {
  table.RecordCount = before;
  WriteCountOf(table);
  WriteTableBytes(table, &kEndOfFileMarker, 1, WindowPosition(table, before + 1) - 1);
}

// Counts `appended` more records in the header; on a failure they are taken back.
int16_t CountAppendedRecords(WordTable& table, int32_t appended) {
  const int32_t before = table.RecordCount;
  table.RecordCount = before + appended;
  const int16_t status = WriteCountOf(table);
  if (status != 0) TakeBackAppended(table, before);
  return status;
}

}  // namespace

int16_t AppendRecordBlock(WordTable& table, const uint8_t* records, int32_t count, int32_t& appended) {
  std::vector<uint8_t> marked;
  if (count > 0) {
    const size_t bytes = size_t(count) * table.RecordLength;
    marked.reserve(bytes + 1);
    marked.assign(records, records + bytes);
    marked.push_back(kEndOfFileMarker);
  }
  return AppendMarkedRecordBlock(table, marked.data(), count, appended);
}

int16_t AppendMarkedRecordBlock(WordTable& table, const uint8_t* records, int32_t count, int32_t& appended) {
  table.CurrentRecord = 0;
  appended = 0;
  if (count <= 0) return 0;
  if (count > INT32_MAX - table.RecordCount) {
    NoteWriteResult(EFBIG);
    return EFBIG;
  }
  // Another program that appended since the opening (one that takes no
  // lock) would have its records overwritten by these: nothing is appended.
  if (const int16_t grown = CheckTableFileBeforeAppend(table.Watch, OwnEnd(table))) {
    NoteWriteResult(grown);
    return grown;
  }
  // The write order, chosen so that a run killed between any two writes
  // leaves a table that every reader reads alike (dbfread stops at a
  // deletion flag 0x1A, python3-dbf refuses it):
  //   1. the records but for their first byte, with the new marker behind
  //      them: the old marker still stands where the counted records end,
  //      so the table is the old one, the bytes behind the marker no records;
  //   2. the first record's deletion flag over the old marker: the table
  //      still counts the old records, now followed by whole records that
  //      no header counts; every reader reads the old records, and check
  //      names the uncounted ones, which repair counts;
  //   3. the count: the new table.
  // Counting before the flag instead would leave a counted record whose
  // flag is the end-of-file marker, which readers read differently.
  const size_t length = table.RecordLength;
  const int32_t before = table.RecordCount;
  const off_t start = WindowPosition(table, int64_t{before} + 1) - 1;
  size_t written = 0;
  int16_t status = WriteTableBytes(table, records + 1, size_t(count) * length, start + 1, &written);
  table.Modified = true;
  // A write cut short keeps the whole records before the cut; their marker
  // goes behind them before they are flagged and counted. The status stays
  // that of the first failure, which tells why the rest is missing.
  int32_t whole = count;
  if (status != 0) {
    whole = length == 0 || written == 0 ? 0 : static_cast<int32_t>(std::min<size_t>((written + 1) / length, size_t(count)));
    if (whole > 0) WriteTableBytes(table, &kEndOfFileMarker, 1, start + static_cast<off_t>(size_t(whole) * length));
  }
  if (whole > 0) {
    const int16_t flag_status = WriteTableBytes(table, records, 1, start);
    if (flag_status != 0) {
      WriteTableBytes(table, &kEndOfFileMarker, 1, start);  // the old end back, if the flag landed in part
      whole = 0;
      if (status == 0) status = flag_status;
    }
  }
  if (whole > 0) {
    const int16_t count_status = CountAppendedRecords(table, whole);
    if (count_status != 0) {
      whole = 0;
      if (status == 0) status = count_status;
    }
  }
  NoteWriteResult(status);
  appended = whole;
  return status;
}

namespace {

// Whether the fields of the current record on the disk differ from those
// read into the buffer. A record that cannot be read is left to the next
// write to report.
bool FieldsDifferFromBuffer(const WordTable& table) {
  const size_t fields = table.RecordLength - 1u;  // the window but for the next record's first byte
  std::vector<uint8_t> on_disk(fields);
  if (ReadBytesAt(table.TableFile, on_disk.data(), fields, WindowPosition(table, table.CurrentRecord)) != 0) {
    return false;
  }
  return !std::equal(on_disk.begin(), on_disk.end(), table.RecordBuffer.begin());
}

}  // namespace

bool CurrentRecordWrittenOver(WordTable& table) {
  if (table.Watch.File < 0 || !HasCurrentRecord(table) || table.RecordLength < 1 ||
      table.RecordBuffer.size() < table.RecordLength) {
    return false;
  }
  // After a failed write part of it may have landed while the buffer kept
  // what was read: the two then differ by our own doing.
  if (WriteFailure != 0 || !FieldsDifferFromBuffer(table)) return false;
  // Nothing more goes into a file that is no longer the one read, the
  // header at closing included: it would count records it does not hold.
  table.Watch.Fault = kTableWrittenOver;
  TableStatus = kTableWrittenOver;
  NoteWriteResult(kTableWrittenOver);
  return true;
}
