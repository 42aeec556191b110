/*
 * Builds and patches the header bytes of a table file and reckons where records and fields lie in
 * it. NewTableBytes lays out a whole empty table with the same date and count writers that
 * HeaderAnew applies to an existing header. Nothing here touches a file or keeps state; the header
 * writers need a buffer that reaches past the bytes they set.
 */
#include "table/header_fields.h"

#include "table/little_endian.h"
#include "table/table_io.h"
#include "table/table_layout.h"

namespace {

void PutDescriptor(std::string& bytes, const NewTableField& field) {
  std::string descriptor(kDescriptorSize, '\0');
  // Replaces as many zero bytes as the name is long, so the descriptor keeps its size and the name
  // stays zero-padded.
  descriptor.replace(0, std::char_traits<char>::length(field.Name), field.Name);
  descriptor[kFieldTypeAt] = field.Type;
  descriptor[kFieldLengthAt] = static_cast<char>(field.Length);
  descriptor[kDecimalsAt] = static_cast<char>(field.Decimals);
  bytes += descriptor;
}

}  // namespace

void PutHeaderDate(uint8_t* header, const CalendarDate& date) {
  // One byte holds the years since 1900: 2024 is stored as 124.
  header[kHeaderYearAt] = static_cast<uint8_t>(date.Year - kYearBase);
  header[kHeaderMonthAt] = static_cast<uint8_t>(date.Month);
  header[kHeaderDayAt] = static_cast<uint8_t>(date.Day);
}

void PutRecordCount(uint8_t* header, int32_t count) {
  PutUInt32LE(header + kRecordCountAt, static_cast<uint32_t>(count));
}

// Works on its own copy of the header; the lengths and descriptors in it stay as they were.
std::string HeaderAnew(std::string header, int32_t count, const CalendarDate& date) {
  auto* bytes = reinterpret_cast<uint8_t*>(header.data());
  PutHeaderDate(bytes, date);
  PutRecordCount(bytes, count);
  return header;
}


off_t RecordOffset(uint32_t header_length, uint32_t record_length, int64_t k) {
  return static_cast<off_t>(header_length) + static_cast<off_t>(k - 1) * static_cast<off_t>(record_length);
}

off_t RecordOffset(const WordTable& table, int64_t k) {
  // DataStart is H + 1, the first field byte of record 1 (0 while no file
  // is open, which must not wrap into a huge position).
  const off_t header_length = static_cast<off_t>(table.DataStart) - 1;
  // With DataStart 98 and records of 20 bytes, record 3 starts at 97 + 2 * 20 = 137.
  return header_length + static_cast<off_t>(k - 1) * static_cast<off_t>(table.RecordLength);
}

size_t FieldOffsetInRecord(const FieldDescriptor& field) { return 1 + size_t{field.Offset}; }

std::string NewTableBytes(const NewTableField* fields, size_t count, const CalendarDate& date,
                          uint8_t language_driver) {
  uint8_t header[kHeaderSize] = {};
  header[0] = kDbase3Version;
  PutHeaderDate(header, date);
  PutRecordCount(header, 0);
  // The 1 is the descriptor terminator: two fields give 32 + 2 * 32 + 1 = 97.
  PutUInt16LE(header + kHeaderLengthAt, static_cast<uint16_t>(kHeaderSize + count * kDescriptorSize + 1));
  uint16_t record_length = 1;  // the deletion flag
  for (size_t i = 0; i < count; ++i) record_length = static_cast<uint16_t>(record_length + fields[i].Length);
  PutUInt16LE(header + kRecordLengthAt, record_length);
  header[kLanguageDriverAt] = language_driver;
  std::string bytes(reinterpret_cast<const char*>(header), kHeaderSize);
  for (size_t i = 0; i < count; ++i) PutDescriptor(bytes, fields[i]);
  bytes += static_cast<char>(kDescriptorTerminator);
  // Lies just past the stated header length, where the deletion flag of record 1 will go.
  bytes += static_cast<char>(kEndOfFileMarker);
  return bytes;
}
