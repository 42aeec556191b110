// Reading a table file's header and descriptors as they stand, and the
// read-only opening that the table tool reads tables through.
#include "table/read_only_table.h"

#include <algorithm>

#include "table/little_endian.h"
#include "table/table_internal.h"

namespace {

// Whether `bytes` behind a terminator are the area that FoxPro keeps there,
// with at most the slack of less than one descriptor that dBASE headers have.
bool IsFoxProArea(size_t bytes) { return bytes >= kFoxProAreaSize && bytes < kFoxProAreaSize + kDescriptorSize; }

// Descriptors read at most: beyond the handle's 50 a table is refused
// anyway, and a damaged header length must not make us read megabytes.
constexpr uint32_t kMostDescriptorsRead = 2 * kMaxFields;

FieldLayout ParseDescriptor(const uint8_t* bytes, uint32_t offset) {
  FieldLayout field{};
  const uint8_t* end = std::find(bytes, bytes + kNameBytes, 0);
  field.Name.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(end - bytes));
  field.NameEnded = end != bytes + kNameBytes;
  field.FieldType = static_cast<char>(bytes[kFieldTypeAt]);
  field.Length = bytes[kFieldLengthAt];
  field.Decimals = bytes[kDecimalsAt];
  field.Offset = offset;
  return field;
}

void ParseHeader(FoundLayout& layout) {
  const uint8_t* header = layout.Header;
  layout.Version = header[0];
  layout.RecordCount = static_cast<int32_t>(GetUInt32LE(header + kRecordCountAt));
  layout.HeaderLength = GetUInt16LE(header + kHeaderLengthAt);
  layout.RecordLength = GetUInt16LE(header + kRecordLengthAt);
  // Unsigned 16-bit arithmetic: a length below 33 wraps to a large count,
  // which the judges refuse.
  layout.DescriptorCount =
      static_cast<uint16_t>(static_cast<uint16_t>(layout.HeaderLength - kMinHeaderLength) / kDescriptorSize);
}

// All descriptors and the terminator after them follow one another from
// byte 32 and are taken in one read; only the whole descriptors that came
// are kept. FoxPro writes 263 bytes after the terminator (the name of its
// database container), which a reader that counts fields by the header
// length alone takes for 8 more fields: where a terminator in a
// descriptor's place leaves that area (and no more slack than a dBASE
// header may have), the descriptors end there. Any other early 0x0D is
// taken as a descriptor, as before: a header length that claims far more
// than the fields is no layout to serve.
int16_t ReadDescriptors(int file, FoundLayout& layout) {
  const uint32_t wanted = std::min(layout.DescriptorCount, kMostDescriptorsRead);
  const bool terminator_wanted = layout.DescriptorCount <= kMostDescriptorsRead;
  std::vector<uint8_t> bytes(size_t{wanted} * kDescriptorSize + (terminator_wanted ? 1 : 0));
  size_t got = 0;
  const int16_t status = ReadSomeBytesAt(file, bytes.data(), bytes.size(), kFirstDescriptorAt, got);
  if (status != 0) return status;
  uint32_t offset = 0;
  for (size_t at = 0; at + kDescriptorSize <= got && layout.Fields.size() < wanted; at += kDescriptorSize) {
    if (bytes[at] == kDescriptorTerminator && IsFoxProArea(layout.HeaderLength - (kMinHeaderLength + at))) {
      layout.DescriptorCount = static_cast<uint32_t>(layout.Fields.size());
      layout.TerminatorByte = kDescriptorTerminator;
      layout.AreaAfterTerminator = layout.HeaderLength - (kMinHeaderLength + at);
      return 0;
    }
    layout.Fields.push_back(ParseDescriptor(bytes.data() + at, offset));
    offset += layout.Fields.back().Length;
  }
  if (terminator_wanted && got == bytes.size()) layout.TerminatorByte = bytes.back();
  return 0;
}

}  // namespace

int16_t ReadFoundLayout(int file, uint64_t file_size, FoundLayout& layout) {
  layout = FoundLayout{};
  layout.FileSize = file_size;
  size_t got = 0;
  const int16_t status = ReadSomeBytesAt(file, layout.Header, kHeaderSize, 0, got);
  if (status != 0) return status;
  if (got < size_t{kHeaderSize}) {
    std::fill(std::begin(layout.Header), std::end(layout.Header), 0);
    return 0;
  }
  layout.HeaderComplete = true;
  ParseHeader(layout);
  return ReadDescriptors(file, layout);
}

bool DescriptorsComplete(const FoundLayout& layout) {
  return layout.HeaderComplete && layout.Fields.size() == layout.DescriptorCount;
}

const FieldLayout* FindFieldLayout(const FoundLayout& layout, const std::string& name) {
  for (const FieldLayout& field : layout.Fields) {
    if (SameFieldName(field.Name, name)) return &field;
  }
  return nullptr;
}

int32_t RecordsInFile(const FoundLayout& layout) {
  if (layout.RecordCount <= 0 || layout.RecordLength == 0 || layout.FileSize < layout.HeaderLength) return 0;
  const uint64_t whole = (layout.FileSize - layout.HeaderLength) / layout.RecordLength;
  return whole < static_cast<uint64_t>(layout.RecordCount) ? static_cast<int32_t>(whole) : layout.RecordCount;
}

void TakeLayout(WordTable& table, const FoundLayout& layout) {
  table.FieldCount = static_cast<uint16_t>(std::min<size_t>(layout.Fields.size(), kMaxFields));
  for (uint16_t i = 0; i < table.FieldCount; ++i) {
    const FieldLayout& field = layout.Fields[i];
    table.Fields[i] = {field.Name.substr(0, kMaxFieldName), field.FieldType, field.Length, field.Decimals,
                       static_cast<uint16_t>(field.Offset)};
  }
  table.UpdateYear = layout.Header[kHeaderYearAt];
  table.UpdateMonth = layout.Header[kHeaderMonthAt];
  table.UpdateDay = layout.Header[kHeaderDayAt];
  table.RecordCount = layout.RecordCount;
  table.RecordLength = layout.RecordLength;
  table.DataStart = static_cast<uint16_t>(layout.HeaderLength + 1);
  table.RecordBuffer.assign(size_t{table.RecordLength} + 1, 0);
}

bool OpenReadOnlyTable(ReadOnlyTable& table, const std::string& name) {
  table = ReadOnlyTable{};
  table.Path = TableFileName(name);
  uint64_t size = 0;
  table.File = OwnedFile(OpenTableForReading(table.Path.c_str(), size, table.Error));
  if (table.File.Descriptor < 0) return false;
  table.Error = ReadFoundLayout(table.File.Descriptor, size, table.Layout);
  if (table.Error == 0) return true;
  table.File.Reset();
  return false;
}

void CloseReadOnlyTable(ReadOnlyTable& table) { table.File.Reset(); }

void OpenReadingHandle(const ReadOnlyTable& table, WordTable& handle) {
  handle = WordTable{};
  TakeLayout(handle, table.Layout);
  handle.TableFile = table.File.Descriptor;
  handle.CurrentRecord = 0;
  handle.Modified = false;
  handle.WordCodePage = table.WordCodePage;
}

