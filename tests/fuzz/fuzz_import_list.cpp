// Fuzz target: an arbitrary word list imported by the table tool into a new,
// empty word table on a scratch file, and each of its lines read on its own.
// The first byte chooses the width of the word fields (1 to 64) and the
// starting level; the rest is the list.
//
// Beyond what the sanitizers see, it checks that:
//   - every line the import stored is a record, and only those: the
//     record count is the number stored, also in the header once closed;
//   - every stored record holds levels 0 to 9 and words that fit, and an
//     Esperanto word unless the list can be a table's own export;
//   - a line that splits into fields joins back into a line that splits
//     into the same fields;
//   - a line read as a pair keeps to the field widths and the levels.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "table/word_table.h"
#include "tool/lists/delimited_text.h"
#include "tool/lists/import_line.h"
#include "tool/imports/import_list.h"
#include "tool/lists/list_dialect.h"
#include "tool/lists/list_line.h"
#include "tool/access/table_writer.h"
#include "tool/lists/utf16_text.h"

namespace {

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_import_list: %s\n", what);
  std::abort();
}

std::string ScratchPath() {
  static const std::string path = [] {
    const char* base = std::getenv("NELVAS_FUZZ_SCRATCH");
    std::string pattern = std::string(base ? base : "/tmp") + "/nelvas-fuzz-import-XXXXXX";
    Expect(mkdtemp(pattern.data()) != nullptr, "no scratch directory");
    return pattern + "/words.dbf";
  }();
  return path;
}

void CheckLine(std::string_view line, char delimiter, const WordWidths& widths, int start_level) {
  const DelimitedLine split = SplitDelimitedLine(line, delimiter);
  if (split.Problem.empty()) {
    const DelimitedLine again = SplitDelimitedLine(JoinDelimitedFields(split.Fields, delimiter), delimiter);
    Expect(again.Problem.empty() && again.Fields == split.Fields, "a joined line splits into other fields");
  }
  DialectChoices choices;
  choices.Separator = delimiter;
  // A scratch and a line kept from input to input, as the import keeps them from line to line.
  static ListLineScratch scratch;
  static ListLine read;
  ReadListLine(line, DecideDialect({}, choices), WordRules{}, widths, start_level, scratch, read);
  const ImportedPair& pair = read.Pair;
  if (pair.Verdict == ImportVerdict::kRejected) Expect(!pair.Problem.empty(), "a line rejected without a reason");
  if (pair.Verdict != ImportVerdict::kPair) return;
  Expect(!pair.Esperanto.empty() && static_cast<int>(pair.Esperanto.size()) <= widths.Esperanto,
         "an Esperanto word that does not fit");
  Expect(!pair.German.empty() && static_cast<int>(pair.German.size()) <= widths.German, "a German word that does not fit");
  Expect(pair.LevelDE >= 0 && pair.LevelDE <= 9 && pair.LevelED >= 0 && pair.LevelED <= 9, "a level outside 0 to 9");
}

bool IsLevel(const std::string& text) { return text.size() == 1 && text[0] >= '0' && text[0] <= '9'; }

// A table's own export may bring back blank words, as the trainer stores
// them; only a list naming export's columns can be one, also in UTF-16.
bool MayHoldBlankWords(const std::string& list) {
  const Utf16Order order = Utf16MarkOf(list);
  const std::string text = order == Utf16Order::kNone ? list : TranscodeUtf16(list.substr(2), order).Utf8;
  return text.find("D->E") != std::string::npos && text.find("E->D") != std::string::npos;
}

void CheckStoredRecords(WordTable& table, int stored, bool blank_words) {
  Expect(table.RecordCount == stored, "the record count is not the number of pairs stored");
  EndOfTable = false;
  GoToRecord(table, 1);
  while (!EndOfTable && table.RecordCount > 0) {
    Expect(IsLevel(GetText(table, "F12")) && IsLevel(GetText(table, "F21")), "a stored level is no digit");
    Expect(blank_words || GetText(table, "F1").find_first_not_of(' ') != std::string::npos,
           "a stored Esperanto word is blank");
    NextRecord(table);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int width = 1 + data[0] % 64;
  const int start_level = data[0] / 64 % 10;
  const std::string list(reinterpret_cast<const char*>(data + 1), size - 1);
  const WordWidths widths{width, width};
  for (char delimiter : {',', ';', '\t'}) {
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) CheckLine(line, delimiter, widths, start_level);
  }
  const std::string path = ScratchPath();
  unlink(path.c_str());
  Expect(CreateTableFile(path, EmptyWordTableBytes(width, CalendarDate{2001, 3, 5})) == 0, "cannot create the table");
  TableStatus = 0;
  WriteFailure = 0;
  WordTable table{};
  OpenTable(table, path);
  Expect(TableStatus == 0, "a new table does not open");
  // The list from a file beside the table, as the tool reads one.
  const std::string list_path = path + ".csv";
  {
    std::ofstream out(list_path, std::ios::binary | std::ios::trunc);
    out << list;
  }
  const int in = open(list_path.c_str(), O_RDONLY | O_CLOEXEC);
  Expect(in >= 0, "cannot open the list");
  ListReports reports;
  ImportTally tally;
  ListOptions options;
  options.StartLevel = start_level;
  ImportWordList(in, "list", table, options, reports, tally);
  close(in);
  Expect(tally.Failure.empty(), "a write to the scratch table failed");
  CheckStoredRecords(table, tally.Stored, MayHoldBlankWords(list));
  CloseTable(table);
  WordTable again{};
  OpenTable(again, path);
  Expect(again.RecordCount == tally.Stored, "the header does not count the pairs stored");
  CloseTable(again);
  return 0;
}
