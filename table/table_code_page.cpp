// Reading what the code page is judged by: byte 29, the .cpg file, and the
// character fields of every record, a block of records at a time.
#include "table/table_code_page.h"

#include <fcntl.h>

#include <algorithm>
#include <vector>

#include "seam/file_ops.h"
#include "table/table_internal.h"
#include "table/table_io.h"
#include "table/table_layout.h"

namespace {

// The most bytes of a .cpg file read: its one line names a code page.
constexpr size_t kMostCpgBytes = 64;
// Records read at a time when the words are judged.
constexpr int32_t kRecordsPerRead = 4096;

// Where the words lie, in whichever form the caller found the layout.
struct WordPlaces {
  int File = -1;                  // the open table file
  uint64_t HeaderLength = 0;      // H: record 1 starts here
  uint16_t RecordLength = 0;      // L, the deletion flag included
  int32_t Records = 0;            // how many records are read
  struct Span {
    uint32_t Offset;  // the field's first byte after the deletion flag
    uint32_t Length;  // its width
  };
  std::vector<Span> CharacterFields;  // the fields of type "C"
};

void NoteRecordWords(const WordPlaces& places, std::string_view record, int32_t k, WordEvidence& words) {
  for (const WordPlaces::Span& field : places.CharacterFields) {
    if (1u + field.Offset + field.Length > record.size()) continue;
    NoteWord(words, record.substr(1 + field.Offset, field.Length), k);
  }
}

int16_t GatherWordEvidence(const WordPlaces& places, WordEvidence& words) {
  std::vector<uint8_t> block;
  for (int32_t first = 1; first <= places.Records; first += kRecordsPerRead) {
    const int32_t count = std::min(kRecordsPerRead, places.Records - first + 1);
    block.resize(size_t{places.RecordLength} * static_cast<size_t>(count));
    const off_t at = static_cast<off_t>(places.HeaderLength + uint64_t(first - 1) * places.RecordLength);
    if (const int16_t status = ReadBytesAt(places.File, block.data(), block.size(), at)) return status;
    const std::string_view bytes(reinterpret_cast<const char*>(block.data()), block.size());
    for (int32_t i = 0; i < count; ++i) {
      NoteRecordWords(places, bytes.substr(size_t{places.RecordLength} * static_cast<size_t>(i), places.RecordLength),
                      first + i, words);
    }
  }
  return 0;
}

int16_t Judge(const WordPlaces& places, uint8_t driver, const std::string& path, CodePageJudgement& judged) {
  const std::optional<std::string> cpg = driver == 0 ? ReadCpgFileBeside(path) : std::nullopt;
  WordEvidence words;
  int16_t status = 0;
  if (driver == 0 && !cpg) status = GatherWordEvidence(places, words);
  judged = status == 0 ? JudgeCodePage(driver, cpg, words) : CodePageJudgement{};
  return status;
}

}  // namespace

std::string CpgFileBeside(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t point = path.rfind('.');
  const bool has_suffix = point != std::string::npos && (slash == std::string::npos || point > slash);
  if (!has_suffix) return path + ".cpg";
  const std::string suffix = path.substr(point + 1);
  const bool upper = !suffix.empty() && suffix.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
  return path.substr(0, point + 1) + (upper ? "CPG" : "cpg");
}

std::optional<std::string> ReadCpgFileBeside(const std::string& path) {
  const std::string cpg = CpgFileBeside(path);
  const int file = FileOps.Open(cpg.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  OwnedFile owned(file);
  char bytes[kMostCpgBytes];
  const ssize_t got = FileOps.ReadAt(file, bytes, sizeof bytes, 0);
  if (got < 0) return std::nullopt;
  std::string text(bytes, static_cast<size_t>(got));
  return text.substr(0, text.find_first_of("\r\n"));
}

int16_t JudgeTableCodePage(WordTable& table, const std::string& path, CodePageJudgement& judged) {
  table.WordCodePage = CodePage::kCodePage437;
  uint8_t driver = 0;
  if (const int16_t status = ReadTableBytes(table, &driver, 1, kLanguageDriverAt)) {
    judged = CodePageJudgement{};
    return status;
  }
  WordPlaces places;
  places.File = table.TableFile;
  places.HeaderLength = table.DataStart > 0 ? table.DataStart - 1u : 0u;
  places.RecordLength = table.RecordLength;
  places.Records = std::max(table.RecordCount, 0);
  for (int i = 0; i < table.FieldCount; ++i) {
    const FieldDescriptor& field = table.Fields[i];
    if (field.FieldType == 'C') places.CharacterFields.push_back({field.Offset, field.Length});
  }
  const int16_t status = Judge(places, driver, path, judged);
  table.WordCodePage = judged.Page;
  return status;
}

int16_t JudgeCodePageOfFile(int file, const FoundLayout& layout, const std::string& path, CodePageJudgement& judged) {
  WordPlaces places;
  places.File = file;
  places.HeaderLength = layout.HeaderLength;
  places.RecordLength = layout.RecordLength;
  places.Records = RecordsInFile(layout);
  for (const FieldLayout& field : layout.Fields) {
    if (field.FieldType == 'C') places.CharacterFields.push_back({field.Offset, field.Length});
  }
  return Judge(places, layout.Header[kLanguageDriverAt], path, judged);
}
