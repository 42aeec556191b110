// Opening and closing a table: the header and field descriptors are read
// once at opening and checked against the limits of the handle; closing
// brings the header's date and record count up to date after a write.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "table/file_io.h"
#include "table/little_endian.h"
#include "table/table_internal.h"
#include "table/word_table.h"

uint8_t HeaderArea[kHeaderSize];

namespace {

void SystemToday(int& year, int& month, int& day) {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  year = local.tm_year + kYearBase;
  month = local.tm_mon + 1;
  day = local.tm_mday;
}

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
}


// Reads the 32 header bytes and fills the handle from them. Returns the
// read's status; a file too short to hold a header is refused.
int16_t ReadHeader(WordTable& table, const char*& refusal) {
  std::memset(HeaderArea, 0, sizeof HeaderArea);
  const int16_t status = ReadBytesAt(table.TableFile, HeaderArea, kHeaderSize, 0);
  if (status == kShortRead) refusal = "the file is shorter than a table header (32 bytes)";
  if (status != 0) return status;
  table.UpdateYear = HeaderArea[kHeaderYearAt];
  table.UpdateMonth = HeaderArea[kHeaderMonthAt];
  table.UpdateDay = HeaderArea[kHeaderDayAt];
  table.RecordCount = static_cast<int32_t>(GetUInt32LE(HeaderArea + kRecordCountAt));
  table.RecordLength = GetUInt16LE(HeaderArea + kRecordLengthAt);
  const uint16_t header_length = GetUInt16LE(HeaderArea + kHeaderLengthAt);
  table.FieldCount = static_cast<uint16_t>(
      static_cast<uint16_t>(header_length - kMinHeaderLength) / kDescriptorSize);
  table.DataStart = static_cast<uint16_t>(header_length + 1);
  return 0;
}

// The limits that the header alone shows; nullptr when it keeps them.
const char* CheckHeaderLimits(const WordTable& table) {
  const uint16_t header_length = GetUInt16LE(HeaderArea + kHeaderLengthAt);
  if (header_length < kMinHeaderLength) return "the header length is below 33 bytes";
  if (table.RecordCount < 0) return "the record count is negative";
  if (table.FieldCount > kMaxFields) return "the table has more than 50 fields";
  return nullptr;
}

std::string DescriptorName(const uint8_t* descriptor) {
  // Some writers fill all 11 name bytes and leave out the zero byte. Such a
  // name is read as its first 10 characters, which is all that a lookup
  // compares anyway, instead of refusing a table that is otherwise sound.
  const uint8_t* end = std::find(descriptor, descriptor + kNameBytes, 0);
  const auto length = std::min<size_t>(static_cast<size_t>(end - descriptor), kMaxFieldName);
  return std::string(reinterpret_cast<const char*>(descriptor), length);
}

// Reads all descriptors, which follow one another from byte 32, in one read
// and fills the field list. Returns the read's status; after a short read
// the missing descriptors are read as zero bytes.
int16_t ReadFieldDescriptors(WordTable& table) {
  uint8_t descriptors[kMaxFields * kDescriptorSize] = {};
  const size_t size = size_t{table.FieldCount} * kDescriptorSize;
  const int16_t status = ReadBytesAt(table.TableFile, descriptors, size, kFirstDescriptorAt);
  uint16_t offset = 0;
  for (int i = 0; i < table.FieldCount; ++i) {
    const uint8_t* descriptor = descriptors + i * kDescriptorSize;
    FieldDescriptor& field = table.Fields[i];
    field.Name = DescriptorName(descriptor);
    field.FieldType = static_cast<char>(descriptor[kFieldTypeAt]);
    field.Length = descriptor[kFieldLengthAt];
    field.Decimals = descriptor[kDecimalsAt];
    field.Offset = offset;
    offset = static_cast<uint16_t>(offset + field.Length);
  }
  return status;
}

// Every field must lie inside the record's field data, the record length
// less the deletion flag, so that no field reaches past the record buffer.
const char* CheckFieldLimits(const WordTable& table) {
  int end = 0;
  if (table.FieldCount > 0) {
    const FieldDescriptor& last = table.Fields[table.FieldCount - 1];
    end = last.Offset + last.Length;
  }
  if (end > table.RecordLength - 1) return "the fields do not fit into the record length";
  return nullptr;
}

// A refused file leaves the handle as a failed opening does: cleared, with
// no open file.
void RefuseFile(WordTable& table, const char* refusal, int16_t status) {
  CloseTableFile(table.TableFile);
  ClearHandle(table);
  TableRefusal = refusal ? refusal : "";
  TableStatus = refusal ? kNotATable : status;
}

// Reads the header back, sets its date and record count and writes it.
int16_t RewriteHeader(const WordTable& table) {
  int16_t status = 0;
  // Read into a spare area first: when the read fails, the header read at
  // opening is what goes back, never a half-read or zeroed one.
  uint8_t fresh[kHeaderSize] = {};
  const int16_t read_status = ReadBytesAt(table.TableFile, fresh, kHeaderSize, 0);
  if (read_status == 0) std::memcpy(HeaderArea, fresh, sizeof fresh);
  KeepFailure(status, read_status);
  int year = 0, month = 0, day = 0;
  TodayForHeader(year, month, day);
  HeaderArea[kHeaderYearAt] = static_cast<uint8_t>(year - kYearBase);
  HeaderArea[kHeaderMonthAt] = static_cast<uint8_t>(month);
  HeaderArea[kHeaderDayAt] = static_cast<uint8_t>(day);
  PutUInt32LE(HeaderArea + kRecordCountAt, static_cast<uint32_t>(table.RecordCount));
  const int16_t write_status = WriteBytesAt(table.TableFile, HeaderArea, kHeaderSize, 0);
  NoteWriteResult(write_status);
  KeepFailure(status, write_status);
  return status;
}

}  // namespace

// The name is used as given, with ".dbf" added when it holds no point at
// all. It is not cut at 255 characters: a longer path is legal here, and a
// cut one could name another file.
std::string TableFileName(const std::string& name) {
  return name.find('.') == std::string::npos ? name + ".dbf" : name;
}

void (*TodayForHeader)(int& year, int& month, int& day) = SystemToday;

void OpenTable(WordTable& table, const std::string& name) {
  ClearHandle(table);
  TableRefusal = "";
  int16_t status = 0;
  table.TableFile = OpenTableFile(TableFileName(name).c_str(), status);
  if (table.TableFile < 0) {
    table.TableFile = -1;
    TableStatus = status;
    return;
  }
  const char* refusal = nullptr;
  status = ReadHeader(table, refusal);
  if (status == 0) refusal = CheckHeaderLimits(table);
  if (status != 0 || refusal) return RefuseFile(table, refusal, status);
  KeepFailure(status, ReadFieldDescriptors(table));
  refusal = CheckFieldLimits(table);
  if (refusal) return RefuseFile(table, refusal, status);
  table.Modified = false;
  EndOfTable = table.RecordCount == 0;
  table.RecordBuffer.assign(size_t{table.RecordLength} + 1, 0);
  if (table.RecordCount != 0) KeepFailure(status, LoadRecord(table, 1));
  table.CurrentRecord = 1;
  TableStatus = status;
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
