// Fuzz target: an arbitrary KVTML vocabulary read and turned into the lines
// of a word list, then checked as the import checks them. The first byte
// chooses the width of the word fields (1 to 64), the starting level and
// whether --columns names the languages; the rest is the file.
//
// Beyond what the sanitizers see, it checks that:
//   - a vocabulary read gives one line per entry, or a refusal with a reason;
//   - every pair checked keeps to the field widths and the levels 0 to 9.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tool/formats/kvtml_document.h"
#include "tool/imports/kvtml_list.h"
#include "tool/imports/word_list.h"

namespace {

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_kvtml: %s\n", what);
  std::abort();
}

size_t LinesOf(std::string_view text) {
  size_t lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int width = 1 + data[0] % 64;
  ListOptions options;
  options.StartLevel = data[0] / 64 % 2;
  if (data[0] >= 128) options.Dialect.Columns = {ColumnRole::kGerman, ColumnRole::kEsperanto};
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const KvtmlDocument document = ReadKvtmlDocument(bytes);
  if (!document.Problem.empty()) {
    Expect(document.Entries.empty() && document.Identifiers.empty(), "a refused vocabulary keeps entries");
    return 0;
  }
  const ForeignRows rows = RowsOfKvtml(document, options);
  if (!rows.Refusal.empty()) return 0;
  Expect(LinesOf(rows.Text) == document.Entries.size(), "the lines are not one per entry");
  const CheckedList checked = CheckWordListText(rows.Text, rows.Options, WordWidths{width, width});
  for (const ListedPair& pair : checked.Pairs) {
    Expect(pair.EsperantoLength <= width && pair.GermanLength <= width, "a word that does not fit");
    Expect(pair.LevelDE <= 9 && pair.LevelED <= 9, "a level outside 0 to 9");
    Expect(pair.Line >= 1 && size_t(pair.Line) <= document.Entries.size(), "a pair of no entry");
  }
  return 0;
}
