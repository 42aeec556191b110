// The limit of a command that writes a table anew without its pairs stored
// twice: read the file in one read, find each pair seen before with a hash
// set of its two words, give the first the higher level bytes, write the
// kept records to a new file beside it, sync it, rename it over the table
// and sync the directory, as a safe rewrite must.
//   rewrite_floor TABLE     prints how many records it removed
#include "tests/bench/floor_files.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

struct Field {
  std::string Name;
  int Offset, Length;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rewrite_floor TABLE\n");
    return 2;
  }
  const std::string path = argv[1];
  std::string bytes = WholeFile(argv[1]);
  if (bytes.size() < 32) return 1;
  uint32_t records = 0;
  uint16_t header = 0, length = 0;
  std::memcpy(&records, &bytes[4], 4);
  std::memcpy(&header, &bytes[8], 2);
  std::memcpy(&length, &bytes[10], 2);
  std::vector<Field> fields;
  int offset = 1;
  for (size_t at = 32; at + 32 <= header && bytes[at] != 0x0D; at += 32) {
    const auto width = static_cast<uint8_t>(bytes[at + 16]);
    fields.push_back({std::string(bytes.c_str() + at, strnlen(bytes.c_str() + at, 11)), offset, width});
    offset += width;
  }
  if (fields.size() < 4 || bytes.size() < header + size_t(records) * length) return 1;
  const Field &eo = fields[0], &de = fields[1], &level_de = fields[2], &level_ed = fields[3];
  std::string out(bytes, 0, header);
  out.reserve(bytes.size());
  std::unordered_map<std::string_view, size_t> first_of;  // both words -> offset of the kept record in `out`
  first_of.reserve(records);
  uint32_t kept = 0;
  for (uint32_t k = 0; k < records; ++k) {
    const char* record = bytes.data() + header + size_t(k) * length;
    // F1 and F2 lie side by side: one view holds both words.
    const std::string_view words(record + eo.Offset, size_t(eo.Length + de.Length));
    const auto [place, fresh] = first_of.emplace(words, out.size());
    if (fresh) {
      out.append(record, length);
      ++kept;
      continue;
    }
    for (const Field* level : {&level_de, &level_ed}) {
      char* into = out.data() + place->second + level->Offset;
      if (std::memcmp(record + level->Offset, into, size_t(level->Length)) > 0) {
        std::memcpy(into, record + level->Offset, size_t(level->Length));
      }
    }
  }
  out.push_back('\x1A');
  std::memcpy(&out[4], &kept, 4);
  if (!ReplaceSynced(path, out)) return 1;
  std::printf("%u\n", records - kept);
  return 0;
}
