/*
 * Decides whether a table's character fields fit code page 437 and, when they do, records that in
 * the header's language driver byte. MarkCodePage437 runs the job: the current byte sets how
 * strict the test is, FindForeignWords reads the records in blocks, and JudgeRecord tests the
 * fields of each one. Misfits are named and end the job; otherwise the old header is printed and
 * one byte is written. The scan and the printing come before the write, so a refusal or a failed
 * read leaves the file as it was.
 */
#include "tool/tables/mark_code_page.h"

#include <cstdio>

#include "table/table_io.h"
#include "table/table_lock.h"
#include "text/text_conversion.h"
#include "table/word_table.h"
#include "tool/tables/check_records.h"
#include "tool/tables/code_page_driver.h"
#include "tool/access/word_table_defaults.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

namespace {

// Records read at a time: a few hundred kilobytes, not the whole table.
constexpr int32_t kRecordsPerRead = 4096;
// Words named one by one before the rest are counted.
constexpr size_t kMostWordsNamed = 5;

// The first byte of `text` beyond ASCII; -1 when there is none.
int FirstByteBeyondAscii(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, 0x81 would compare as -127 and pass for ASCII; the cast makes it 129.
    if (static_cast<uint8_t>(text[i]) >= 0x80) return static_cast<int>(i);
  }
  return -1;
}

// Leading and inner blanks stay: "Hund  " has its last other character at 3 and gives the first 4
// bytes. A field of blanks alone gives an empty view, in which no misfit is found.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// The deletion flag is not looked at, so records marked deleted are judged too. `found` goes on
// counting after `kept` has reached `most`.
void JudgeRecord(const FoundLayout& layout, std::string_view record, int32_t k, bool ascii_only, size_t most,
                 std::vector<ForeignWord>& kept, int32_t& found) {
  for (const FieldLayout& field : layout.Fields) {
    // Byte 0 of a record is its deletion flag, hence the 1: a field at offset 40 of length 40
    // needs a record of 81 bytes. A field that would run past the record is skipped.
    if (field.FieldType != 'C' || 1u + field.Offset + field.Length > record.size()) continue;
    const std::string_view text = WithoutTrailingBlanks(record.substr(1 + field.Offset, field.Length));
    const int at = ascii_only ? FirstByteBeyondAscii(text) : FirstForeignWordByte(text);
    if (at < 0) continue;
    ++found;
    // The text is copied because `record` is a view into a block that the next read overwrites.
    if (kept.size() < most) kept.push_back({k, field.Name, std::string(text), at});
  }
}

// Needs an `At` inside `Text`, which JudgeRecord ensures by keeping a word only when a misfit was
// found.
std::string DescribeForeignWord(const ForeignWord& word) {
  return "record " + std::to_string(word.Record) + ", " + PrintableUtf8(word.Field) + ": \"" +
         GlyphsOfBytes(word.Text) + "\" (byte " + HexByte(static_cast<uint8_t>(word.Text[word.At])) + ")";
}

// Writes 0x01 into header byte 29.
int16_t WriteCodePage437Driver(TableWatch& table) {
  const uint8_t driver = kCodePage437Driver;
  return WriteWatchedBytes(table.File, table, &driver, 1, kLanguageDriverAt);
}

std::string HexHeader(const uint8_t* bytes) {
  std::string text;
  for (int i = 0; i < kHeaderSize; ++i) text += (i == 0 ? "" : " ") + HexByte(bytes[i]).substr(2);
  return text;
}

}  // namespace

// `found` starts again from 0, but `kept` is not cleared, and what it already holds counts towards
// `most`. After a failed read both cover only the blocks judged before it.
int16_t FindForeignWords(int file, const FoundLayout& layout, int32_t records, bool ascii_only, size_t most,
                         std::vector<ForeignWord>& kept, int32_t& found) {
  found = 0;
  std::string block;
  for (int32_t first = 1; first <= records; first += kRecordsPerRead) {
    // The last block may be shorter: with 5000 records the first read takes 4096 and the second,
    // from record 4097, takes 904.
    const int32_t count = std::min(kRecordsPerRead, records - first + 1);
    block.resize(size_t{layout.RecordLength} * count);
    const off_t at = layout.HeaderLength + off_t{first - 1} * layout.RecordLength;
    const int16_t status = ReadBytesAt(file, reinterpret_cast<uint8_t*>(block.data()), block.size(), at);
    if (status != 0) return status;
    for (int32_t i = 0; i < count; ++i) {
      const std::string_view record(block.data() + size_t{layout.RecordLength} * i, layout.RecordLength);
      JudgeRecord(layout, record, first + i, ascii_only, most, kept, found);
    }
  }
  return 0;
}

int MarkCodePage437(TableWatch& table, const FoundLayout& layout, int32_t records, const std::string& path) {
  const int file = table.File;
  const std::string shown = PrintableUtf8(path);
  // This is the byte as it was when the layout was read, not a fresh read of the file.
  const uint8_t driver = layout.Header[kLanguageDriverAt];
  if (IsCodePage437Driver(driver)) {
    std::printf("%s: header byte 29 is %s and names code page 437 already; nothing to mark\n", shown.c_str(),
                HexByte(driver).c_str());
    return kExitSuccess;
  }
  // Under a driver of another code page only plain ASCII reads alike in both.
  const bool ascii_only = driver != 0;
  std::vector<ForeignWord> kept;
  int32_t found = 0;
  if (const int16_t status = FindForeignWords(file, layout, records, ascii_only, kMostWordsNamed, kept, found)) {
    ReportError("cannot read the words of " + path + ": " + DescribeTableStatus(status));
    return kExitFileError;
  }
  if (found > 0) {
    const char* are = found == 1 ? " is" : " are";
    ReportError("not marked: " + path + " holds " + CountOf(found, "word") +
                (ascii_only ? " with letters beyond ASCII, which header byte 29 (" + HexByte(driver) + ") gives as " +
                                  ForeignCodePage(driver)
                            : std::string(" that") + are + " no code page 437 (written in another code page, or in UTF-8?)") +
                ":");
    for (const ForeignWord& word : kept) std::fprintf(stderr, "  %s\n", DescribeForeignWord(word).c_str());
    // With 8 misfits and 5 of them kept, the last line says "and 3 more".
    if (found > static_cast<int32_t>(kept.size())) {
      std::fprintf(stderr, "  and %d more\n", static_cast<int>(found - static_cast<int32_t>(kept.size())));
    }
    return kExitFileError;
  }
  std::printf("%s: the header bytes before the marking: %s\n", shown.c_str(), HexHeader(layout.Header).c_str());
  // As repair's count: the old bytes unshown, nothing is changed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    ReportOutputFailure("the header bytes before the marking could not be shown, so nothing was marked");
    return kExitFileError;
  }
  if (const int16_t status = WriteCodePage437Driver(table); status != 0) {
    ReportError("cannot write header byte 29 of " + path + ": " + DescribeTableStatus(status));
    return kExitFileError;
  }
  std::printf("%s: header byte 29 is now 0x01: its words are code page 437\n", shown.c_str());
  // The byte is already written here, so a failed sync is reported as a mark that may not last,
  // not as a refusal.
  return ReportIfNotDurable(path, FileOps.Sync(file) == 0 ? 0 : StatusOfErrno());
}
