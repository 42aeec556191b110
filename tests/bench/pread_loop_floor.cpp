// The limit of the trainer's walks: a plain loop of one pread per record,
// the storage contract the trainer keeps (it holds one record at a time).
//   pread_loop_floor count TABLE         counts the levels in F12 and F21 of
//                                        every record, as the start-up does
//   pread_loop_floor search TABLE TEXT   counts the records whose F2 holds
//                                        TEXT, both folded as the look-up folds
// Prints the counts, so that a compiler cannot drop the work.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Layout {
  uint32_t Records = 0;
  uint16_t HeaderLength = 0, RecordLength = 0;
  int German = -1, LevelDE = -1, LevelED = -1;  // offsets after the flag byte
  int GermanLength = 0;
};

bool ReadLayout(int file, Layout& layout) {
  uint8_t head[32];
  if (pread(file, head, 32, 0) != 32) return false;
  std::memcpy(&layout.Records, head + 4, 4);
  std::memcpy(&layout.HeaderLength, head + 8, 2);
  std::memcpy(&layout.RecordLength, head + 10, 2);
  int offset = 0;
  for (off_t at = 32; at + 32 <= layout.HeaderLength; at += 32) {
    uint8_t field[32];
    if (pread(file, field, 32, at) != 32 || field[0] == 0x0D) break;
    const std::string name(reinterpret_cast<char*>(field), strnlen(reinterpret_cast<char*>(field), 11));
    if (name == "F2") layout.German = offset, layout.GermanLength = field[16];
    if (name == "F12") layout.LevelDE = offset;
    if (name == "F21") layout.LevelED = offset;
    offset += field[16];
  }
  return layout.German >= 0 && layout.LevelDE >= 0 && layout.LevelED >= 0;
}

// a-z and the umlauts of code page 437 to capitals.
uint8_t Fold(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
  if (c == 0x84) return 0x8E;
  if (c == 0x94) return 0x99;
  if (c == 0x81) return 0x9A;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const bool search = argc == 4 && std::strcmp(argv[1], "search") == 0;
  if (!search && !(argc == 3 && std::strcmp(argv[1], "count") == 0)) {
    std::fprintf(stderr, "usage: pread_loop_floor count TABLE | search TABLE TEXT\n");
    return 2;
  }
  const int file = open(argv[2], O_RDONLY);
  Layout layout;
  if (file < 0 || !ReadLayout(file, layout)) return 1;
  std::string term = search ? argv[3] : "";
  for (char& c : term) c = static_cast<char>(Fold(static_cast<uint8_t>(c)));
  long levels[2][10] = {};
  long matches = 0;
  char record[65536];
  char folded[256];
  for (uint32_t k = 0; k < layout.Records; ++k) {
    const off_t at = off_t(layout.HeaderLength) + off_t(k) * layout.RecordLength;
    if (pread(file, record, layout.RecordLength, at) != layout.RecordLength) return 1;
    const char* fields = record + 1;
    if (search) {
      int length = layout.GermanLength;
      while (length > 0 && fields[layout.German + length - 1] == ' ') --length;
      for (int i = 0; i < length; ++i) folded[i] = static_cast<char>(Fold(static_cast<uint8_t>(fields[layout.German + i])));
      if (memmem(folded, size_t(length), term.data(), term.size()) != nullptr) ++matches;
    } else {
      const int de = fields[layout.LevelDE] - '0', ed = fields[layout.LevelED] - '0';
      if (de >= 0 && de <= 9) ++levels[0][de];
      if (ed >= 0 && ed <= 9) ++levels[1][ed];
    }
  }
  close(file);
  if (search) {
    std::printf("%ld\n", matches);
  } else {
    for (auto& direction : levels) {
      for (long count : direction) std::printf("%ld ", count);
      std::printf("\n");
    }
  }
  return 0;
}
