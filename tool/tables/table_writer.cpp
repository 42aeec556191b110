/*
 * Builds the bytes of a word table that has no records yet, and writes given bytes to a new file.
 * EmptyWordTableBytes lays out header, field descriptors, terminator and end marker in memory;
 * CreateTableFile knows nothing of that layout and reports failure as an errno value, 0 for
 * success.
 */
#include "tool/tables/table_writer.h"

#include <fcntl.h>

#include <cerrno>
#include <ctime>

#include "seam/file_ops.h"
#include "table/little_endian.h"
#include "tool/tables/word_table_defaults.h"

namespace {

struct NewField {
  const char* Name;   // the field's name
  char Type;          // its type letter
  uint8_t Length;     // its width
};

void PutDescriptor(std::string& bytes, const NewField& field) {
  std::string descriptor(kDescriptorSize, '\0');
  // Overwrites as many zero bytes as the name is long, so the descriptor keeps its size.
  descriptor.replace(0, std::char_traits<char>::length(field.Name), field.Name);
  descriptor[kFieldTypeAt] = field.Type;
  descriptor[kFieldLengthAt] = static_cast<char>(field.Length);
  descriptor[kDecimalsAt] = 0;
  bytes += descriptor;
}

}  // namespace

TableDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string EmptyWordTableBytes(int word_width, const TableDate& date) {
  const auto width = static_cast<uint8_t>(word_width);
  const NewField fields[] = {{kEsperantoField, 'C', width}, {kGermanField, 'C', width},
                             {kLevelFieldDE, 'N', 1}, {kLevelFieldED, 'N', 1}};
  const size_t field_count = sizeof fields / sizeof fields[0];
  uint8_t header[kHeaderSize] = {};
  header[0] = kDbase3Version;
  // One byte holds the years since 1900: 2024 becomes 124, and 2155 is the last that fits.
  header[kHeaderYearAt] = static_cast<uint8_t>(date.Year - 1900);
  header[kHeaderMonthAt] = static_cast<uint8_t>(date.Month);
  header[kHeaderDayAt] = static_cast<uint8_t>(date.Day);
  header[kLanguageDriverAt] = kCodePage437Driver;
  PutUInt32LE(header + kRecordCountAt, 0);
  // The 1 counts the terminator; the end marker lies beyond the header.
  PutUInt16LE(header + kHeaderLengthAt, static_cast<uint16_t>(kHeaderSize + field_count * kDescriptorSize + 1));
  uint16_t record_length = 1;  // the deletion flag
  // With words 40 wide: 1 + 40 + 40 + 1 + 1 = 83.
  for (const NewField& field : fields) record_length = static_cast<uint16_t>(record_length + field.Length);
  PutUInt16LE(header + kRecordLengthAt, record_length);
  std::string bytes(reinterpret_cast<const char*>(header), kHeaderSize);
  for (const NewField& field : fields) PutDescriptor(bytes, field);
  bytes += static_cast<char>(kDescriptorTerminator);
  bytes += static_cast<char>(kEndOfFileMarker);
  return bytes;
}

int CreateTableFile(const std::string& path, const std::string& bytes) {
  // O_EXCL: never overwrite a table, not even one that appeared meanwhile.
  const int file = FileOps.Create(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // Returns before the unlink below, so a file that already existed stays.
  if (file < 0) return errno;
  int error = WriteWholeAt(file, bytes.data(), bytes.size(), 0);
  // A close that fails counts too, but an earlier write error is the one kept.
  if (FileOps.Close(file) != 0 && error == 0) error = errno;
  // A table that could not be written whole is no table: it goes again.
  if (error != 0) FileOps.Unlink(path.c_str());
  return error;
}
