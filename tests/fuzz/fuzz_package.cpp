// Fuzz target: the files of other trainers that come as zip archives, read
// as the import reads them. The first byte chooses what the rest is:
//   0  a whole file (a zip archive, or anything that may look like one)
//   1  the collection of an Anki package (collection.anki2)
//   2  the zstd-compressed collection of a current one (collection.anki21b)
//   3  the content.xml of an OpenDocument spreadsheet
//   4  the first sheet of an Office Open XML workbook
// and is put into a zip archive with the right CRC-32 where it is a member,
// so that the readers behind the archive are reached.
//
// Beyond what the sanitizers see, it checks that a file gives lines or a
// refusal with a reason, and that every review it keeps belongs to a line.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tool/formats/file_kind.h"
#include "tool/imports/foreign_list.h"

namespace {

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_package: %s\n", what);
  std::abort();
}

void Put16(std::string& out, uint32_t value) {
  out += char(value & 0xFF);
  out += char(value >> 8 & 0xFF);
}
void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A zip archive of stored members.
std::string StoredZip(const std::vector<std::pair<std::string, std::string_view>>& members) {
  std::string archive, directory;
  for (const auto& [name, bytes] : members) {
    const uint32_t crc = uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    const uint32_t offset = uint32_t(archive.size());
    Put32(archive, 0x04034B50);
    Put16(archive, 20), Put16(archive, 0), Put16(archive, 0), Put32(archive, 0);
    Put32(archive, crc), Put32(archive, uint32_t(bytes.size())), Put32(archive, uint32_t(bytes.size()));
    Put16(archive, uint16_t(name.size())), Put16(archive, 0);
    archive += name;
    archive += bytes;
    Put32(directory, 0x02014B50);
    Put16(directory, 20), Put16(directory, 20), Put16(directory, 0), Put16(directory, 0), Put32(directory, 0);
    Put32(directory, crc), Put32(directory, uint32_t(bytes.size())), Put32(directory, uint32_t(bytes.size()));
    Put16(directory, uint16_t(name.size())), Put16(directory, 0), Put16(directory, 0), Put16(directory, 0);
    Put16(directory, 0), Put32(directory, 0), Put32(directory, offset);
    directory += name;
  }
  const uint32_t at = uint32_t(archive.size());
  archive += directory;
  Put32(archive, 0x06054B50);
  Put16(archive, 0), Put16(archive, 0), Put16(archive, uint16_t(members.size())), Put16(archive, uint16_t(members.size()));
  Put32(archive, uint32_t(directory.size())), Put32(archive, at), Put16(archive, 0);
  return archive;
}

constexpr std::string_view kWorkbook =
    "<workbook xmlns:r=\"r\"><sheets><sheet name=\"a\" r:id=\"rId1\"/></sheets></workbook>";
constexpr std::string_view kRelations =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
constexpr std::string_view kStrings = "<sst><si><t>hundo</t></si><si><r><t>Hu</t></r><r><t>nd</t></r></si></sst>";

std::string FileOf(uint8_t mode, std::string_view rest) {
  switch (mode % 5) {
    case 1: return StoredZip({{"collection.anki2", rest}});
    case 2: return StoredZip({{"collection.anki21b", rest}});
    case 3: return StoredZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", rest}});
    case 4:
      return StoredZip({{"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kRelations},
                        {"xl/sharedStrings.xml", kStrings}, {"xl/worksheets/sheet1.xml", rest}});
    default: return std::string(rest);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string file = FileOf(data[0], std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const FileKind kind = FileKindOf(std::string_view(file).substr(0, 64 * 1024));
  if (kind == FileKind::kText) return 0;
  ListOptions options;
  const ForeignRows rows = RowsOfForeignFile(file, kind, options);
  if (!rows.Refusal.empty()) return 0;
  size_t lines = 0;
  for (const char c : rows.Text) lines += c == '\n';
  for (const ForeignReview& review : rows.Reviews) {
    Expect(review.Line >= 1 && size_t(review.Line) <= lines, "a review of no line");
    Expect(review.LevelBefore >= 0 && review.LevelBefore <= 9 && review.LevelAfter >= 0 && review.LevelAfter <= 9,
           "a level outside 0 to 9");
  }
  return 0;
}
