/*
 * Opens a table file for reading alone, parses its header and field descriptors into a
 * ReadOnlyTable, and fetches records from disk one at a time. OpenReadOnlyTable comes first, since
 * the other functions rely on the descriptor, file size and lengths it stores. To read fields,
 * PrepareReadingHandle is called once to copy the layout into a WordTable, then LoadRecordFields
 * for each record wanted. Both the header and the records pass through ReadTableBytes, which notes
 * a failed read in Error.
 */
#include "tool/table_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "table/word_table.h"
#include "tool/table_layout.h"

namespace {

// Descriptors read at most: beyond the trainer's 50 a table is refused
// anyway, and a damaged header length must not make us read megabytes.
constexpr uint32_t kMostDescriptorsRead = 2 * kMaxFields;

FieldLayout ParseDescriptor(const uint8_t* bytes, uint32_t offset) {
  FieldLayout field{};
  // Stopping at kNameBytes keeps a name without a zero byte from running on into the type byte.
  size_t name_length = 0;
  while (name_length < kNameBytes && bytes[name_length] != 0) ++name_length;
  field.Name.assign(reinterpret_cast<const char*>(bytes), name_length);
  field.NameEnded = name_length < kNameBytes;
  field.FieldType = static_cast<char>(bytes[kFieldTypeAt]);
  field.Length = bytes[kFieldLengthAt];
  field.Decimals = bytes[kDecimalsAt];
  field.Offset = offset;
  return field;
}

// The descriptor count is derived from the header length: 193 gives (193 - 33) / 32 = 5, while 10
// wraps to 65,513 and gives 2,047.
void ParseHeader(ReadOnlyTable& table, const uint8_t* header) {
  table.HeaderComplete = true;
  table.Version = header[0];
  table.RecordCount = GetInt32LE(header + kRecordCountAt);
  table.HeaderLength = GetUInt16LE(header + kHeaderLengthAt);
  table.RecordLength = GetUInt16LE(header + kRecordLengthAt);
  // The trainer's unsigned 16-bit arithmetic: a length below 33 wraps.
  table.DescriptorCount = static_cast<uint16_t>(table.HeaderLength - 33) / kDescriptorSize;
}

bool ReadDescriptors(ReadOnlyTable& table) {
  const uint32_t wanted = std::min(table.DescriptorCount, kMostDescriptorsRead);
  std::string bytes;
  uint32_t offset = 0;
  for (uint32_t i = 0; i < wanted; ++i) {
    const uint64_t position = kHeaderSize + uint64_t{i} * kDescriptorSize;
    // A file cut off among its descriptors is no read error: those that lie whole in it are kept.
    if (position + kDescriptorSize > table.FileSize) break;
    if (!ReadTableBytes(table, position, kDescriptorSize, bytes)) return false;
    table.Fields.push_back(ParseDescriptor(reinterpret_cast<const uint8_t*>(bytes.data()), offset));
    // Lengths of 40, 40 and 3 give the offsets 0, 40 and 80.
    offset += table.Fields.back().Length;
  }
  const uint64_t terminator = kHeaderSize + uint64_t{table.DescriptorCount} * kDescriptorSize;
  // When the count exceeds the cap, TerminatorByte stays -1 even if the file goes on.
  if (table.DescriptorCount <= kMostDescriptorsRead && terminator < table.FileSize) {
    if (!ReadTableBytes(table, terminator, 1, bytes)) return false;
    table.TerminatorByte = static_cast<uint8_t>(bytes[0]);
  }
  return true;
}

}  // namespace

bool OpenReadOnlyTable(ReadOnlyTable& table, const std::string& name) {
  // The reset forgets the old descriptor number, so a table still open must be closed before it is
  // reused here.
  table = ReadOnlyTable{};
  table.Path = TableFileName(name);
  table.File = ::open(table.Path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (table.File < 0 || ::fstat(table.File, &status) != 0) {
    // Saved before closing, as close may overwrite errno.
    table.Error = errno;
    CloseReadOnlyTable(table);
    return false;
  }
  // A directory can be opened for reading, so it has to be refused here, with an error code set by
  // hand.
  if (!S_ISREG(status.st_mode)) {
    table.Error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    CloseReadOnlyTable(table);
    return false;
  }
  table.FileSize = static_cast<uint64_t>(status.st_size);
  if (table.FileSize < kHeaderSize) return true;
  std::string header;
  if (!ReadTableBytes(table, 0, kHeaderSize, header)) return false;
  ParseHeader(table, reinterpret_cast<const uint8_t*>(header.data()));
  return ReadDescriptors(table);
}

void CloseReadOnlyTable(ReadOnlyTable& table) {
  if (table.File >= 0) ::close(table.File);
  table.File = -1;
}

bool ReadTableBytes(ReadOnlyTable& table, uint64_t position, size_t count, std::string& bytes) {
  bytes.assign(count, '\0');
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(table.File, bytes.data() + done, count - done, static_cast<off_t>(position + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) table.Error = errno;
    // At the end of the file Error is left as it was, which tells a short file from a failed read.
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

const FieldLayout* FindFieldLayout(const ReadOnlyTable& table, const std::string& name) {
  for (const FieldLayout& field : table.Fields) {
    if (field.Name.substr(0, kMaxFieldName) == name) return &field;
  }
  return nullptr;
}

int32_t RecordsInFile(const ReadOnlyTable& table) {
  // These tests prevent a division by zero and an unsigned subtraction that would wrap to a huge
  // size.
  if (table.RecordCount <= 0 || table.RecordLength == 0 || table.FileSize < table.HeaderLength) return 0;
  // With 1,000 bytes, a 193-byte header and 84-byte records, 807 / 84 gives 9 whole records; a
  // header count of 12 is then cut to 9.
  const uint64_t whole = (table.FileSize - table.HeaderLength) / table.RecordLength;
  return whole < static_cast<uint64_t>(table.RecordCount) ? static_cast<int32_t>(whole) : table.RecordCount;
}

void PrepareReadingHandle(const ReadOnlyTable& table, WordTable& handle) {
  handle = WordTable{};
  handle.TableFile = -1;
  handle.FieldCount = static_cast<uint16_t>(std::min<size_t>(table.Fields.size(), kMaxFields));
  for (uint16_t i = 0; i < handle.FieldCount; ++i) {
    const FieldLayout& field = table.Fields[i];
    // The cast loses nothing: at most kMaxFields lengths of up to 255 bytes stay well within 16
    // bits.
    handle.Fields[i] = {field.Name.substr(0, kMaxFieldName), field.FieldType, field.Length, field.Decimals,
                        static_cast<uint16_t>(field.Offset)};
  }
  handle.RecordCount = table.RecordCount;
  handle.RecordLength = table.RecordLength;
  handle.DataStart = static_cast<uint16_t>(table.HeaderLength + 1);
  handle.RecordBuffer.assign(size_t{table.RecordLength} + 1, ' ');
}

bool LoadRecordFields(ReadOnlyTable& table, int32_t k, WordTable& handle) {
  // The record's field bytes; the byte after them, which the trainer's
  // window also holds, is of no use to a reader of fields.
  const uint64_t position = table.HeaderLength + uint64_t(k - 1) * table.RecordLength + 1;
  // Record 3 of 84 bytes after a 193-byte header has its 83 field bytes at 193 + 168 + 1 = 362,
  // past the flag byte.
  const size_t length = table.RecordLength > 0 ? table.RecordLength - 1u : 0u;
  std::string bytes;
  if (!ReadTableBytes(table, position, length, bytes)) return false;
  // Copied only after a full read, so a failure leaves the handle on its previous record. The
  // buffer must already have the size PrepareReadingHandle gave it.
  std::copy(bytes.begin(), bytes.end(), handle.RecordBuffer.begin());
  handle.CurrentRecord = k;
  return true;
}
