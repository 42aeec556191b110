// Fuzz target: the table tool's merge (git's merge driver) on three real
// table files that the input lays out byte by byte. Each of BASE, OURS and
// THEIRS gets its own layout and code page, so that the merge reads words
// of one page and writes them into another, and meets words that our page
// cannot hold.
//
// Input layout, per table (BASE, OURS, THEIRS in this order):
//   byte  layout: bit 0 Visual FoxPro (0x30) rather than dBASE III (0x03),
//         bit 1 no end-of-file marker, bit 2 an extra field NOTO first,
//         bit 3 F2 before F1, bit 4 no level fields
//   byte  code page (modulo 6): byte 29 = 0x01 (437), 0x02 (850), 0x57 or
//         0x03 (1252), 0 with UTF-8 words, 0 with a .cpg "UTF-8" beside
//   byte  width of F1, byte width of F2 (each 1 + modulo 24)
//   byte  number of records (modulo 8)
//   per record 3 bytes: which pair of the vocabulary (modulo its size),
//         its levels (two digits of 4 bits, modulo 10), and a flags byte:
//         bit 0 deleted, bit 1 the German word taken from another pair
//
// Beyond what the sanitizers see, it checks what the merge promises:
//   - the exit code is 0, 1, 3 or 4;
//   - on 3, OURS is byte for byte as it was and no file is left beside it;
//   - otherwise OURS is a word table that can be served, in the code page
//     it had, every word of it decodes in that page, every pair of it has
//     the words (as UTF-8) of a pair of one of the three tables, and
//     without conflicts (0) no pair of theirs that it took holds a letter
//     that our page cannot hold.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "merge/merge_tables.h"
#include "pairs/word_table_check.h"
#include "scratch_tables.h"
#include "table/word_table.h"
#include "text/code_pages.h"
#include "tool/sync/merge_files.h"
#include "tool/tool_commands.h"

// The sanitizers' reports go to the standard error that the fuzzer had,
// while the merge's own messages are silenced. Absent in a plain build.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

constexpr const char* kTableNames[3] = {"base.dbf", "ours.dbf", "theirs.dbf"};
constexpr const char* kCpgNames[3] = {"base.cpg", "ours.cpg", "theirs.cpg"};
constexpr rlim_t kLargestScratchFile = 4 << 20;
constexpr int kMostRecords = 8;

// Pairs in UTF-8 whose letters the pages hold differently: ĉ, ŝ and ŭ only
// UTF-8 and 437 (in the program's writing) hold, € only 1252 and UTF-8.
constexpr std::pair<const char*, const char*> kVocabulary[] = {
    {"hundo", "Hund"},     {"\xC4\x89""evalo", "Pferd"}, {"\xC5\x9Dipo", "Schiff"},
    {"a\xC5\xADto", "Auto"}, {"domo", "Haus"},          {"grando", "Gr\xC3\xB6\xC3\x9F""e"},
    {"e\xC5\xADro", "\xE2\x82\xAC"}, {"kato", "Katze"},  {"\xC4\x89""io", "alles"}};
constexpr size_t kVocabularySize = sizeof kVocabulary / sizeof kVocabulary[0];

int real_stderr = 2;

void Expect(bool condition, const char* what) {
  if (condition) return;
  dprintf(real_stderr, "fuzz_merge_tables: %s\n", what);
  std::abort();
}

struct InputBytes {
  const uint8_t* Data;  // the fuzzer's input
  size_t Size;          // its length
  size_t At = 0;        // the next byte to read
  uint8_t Next() { return At < Size ? Data[At++] : 0; }
};

// How a table's words are stored and how its code page is told.
struct PageChoice {
  uint8_t Driver;    // header byte 29
  CodePage Page;     // the page its words are written in
  bool Cpg;          // a .cpg file "UTF-8" beside it
};

PageChoice PageChoiceOf(uint8_t byte) {
  switch (byte % 6) {
    case 0: return {0x01, CodePage::kCodePage437, false};
    case 1: return {0x02, CodePage::kCodePage850, false};
    case 2: return {0x57, CodePage::kWindows1252, false};
    case 3: return {0x03, CodePage::kWindows1252, false};
    case 4: return {0x00, CodePage::kUtf8, false};
    default: return {0x00, CodePage::kUtf8, true};
  }
}

struct FieldPlan {
  const char* Name;  // its name
  char Type;         // C or N
  uint8_t Width;     // its width
};

void PutLittleEndian(std::string& bytes, size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// A word of `utf8` as `page` stores it, cut at whole letters to `width`
// and padded with blanks; a word the page cannot hold is stored as "x".
std::string StoredWord(CodePage page, const std::string& utf8, size_t width) {
  StoredText stored = Utf8AsStored(page, utf8);
  std::string bytes = stored.Fits ? stored.Bytes : std::string("x");
  bytes.resize(WholeLettersWithin(page, bytes, width));
  bytes.resize(width, ' ');
  return bytes;
}

// One table's file (and .cpg text, empty for none) made from the input.
std::pair<std::string, std::string> MakeTable(InputBytes& input) {
  const uint8_t layout = input.Next();
  const PageChoice page = PageChoiceOf(input.Next());
  const uint8_t esperanto_width = 1 + input.Next() % 24, german_width = 1 + input.Next() % 24;
  const int records = input.Next() % kMostRecords;
  std::vector<FieldPlan> fields;
  if (layout & 4) fields.push_back({"NOTO", 'C', 3});
  if (layout & 8) {
    fields.push_back({"F2", 'C', german_width});
    fields.push_back({"F1", 'C', esperanto_width});
  } else {
    fields.push_back({"F1", 'C', esperanto_width});
    fields.push_back({"F2", 'C', german_width});
  }
  if (!(layout & 16)) {
    fields.push_back({"F12", 'N', 1});
    fields.push_back({"F21", 'N', 1});
  }
  const bool fox_pro = layout & 1;
  const size_t header_length = 32 + 32 * fields.size() + 1 + (fox_pro ? 263 : 0);
  size_t record_length = 1;
  for (const FieldPlan& field : fields) record_length += field.Width;
  std::string bytes(header_length, '\0');
  bytes[0] = static_cast<char>(fox_pro ? 0x30 : 0x03);
  bytes[1] = 126, bytes[2] = 12, bytes[3] = 31;
  PutLittleEndian(bytes, 4, records, 4);
  PutLittleEndian(bytes, 8, header_length, 2);
  PutLittleEndian(bytes, 10, record_length, 2);
  bytes[29] = static_cast<char>(page.Driver);
  size_t offset = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    const size_t at = 32 + 32 * i;
    for (size_t c = 0; fields[i].Name[c] != '\0'; ++c) bytes[at + c] = fields[i].Name[c];
    bytes[at + 11] = fields[i].Type;
    if (fox_pro) PutLittleEndian(bytes, at + 12, offset, 4);
    bytes[at + 16] = static_cast<char>(fields[i].Width);
    offset += fields[i].Width;
  }
  bytes[32 + 32 * fields.size()] = 0x0D;
  for (int r = 0; r < records; ++r) {
    const auto& pair = kVocabulary[input.Next() % kVocabularySize];
    const uint8_t levels = input.Next(), flags = input.Next();
    const char* german = (flags & 2) ? kVocabulary[(flags >> 2) % kVocabularySize].second : pair.second;
    std::string record(1, (flags & 1) ? '*' : ' ');
    for (const FieldPlan& field : fields) {
      const std::string name = field.Name;
      if (name == "F1") record += StoredWord(page.Page, pair.first, field.Width);
      else if (name == "F2") record += StoredWord(page.Page, german, field.Width);
      else if (name == "F12") record += static_cast<char>('0' + (levels & 15) % 10);
      else if (name == "F21") record += static_cast<char>('0' + (levels >> 4) % 10);
      else record += std::string(field.Width, '-');
    }
    bytes += record;
  }
  if (!(layout & 2)) bytes += '\x1A';
  return {bytes, page.Cpg ? "UTF-8" : ""};
}

const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    const std::string made = MakeScratchDirectory("merge-tables", kLargestScratchFile);
    Expect(!made.empty(), "no scratch directory");
    real_stderr = dup(2);
    if (__sanitizer_set_report_fd != nullptr) __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t{real_stderr}));
    return made;
  }();
  return directory;
}

// Runs a command with its output silenced; its exit code.
template <typename Call>
int RunSilenced(Call call) {
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(1), saved_err = dup(2);
  const int nowhere = open("/dev/null", O_WRONLY);
  dup2(nowhere, 1);
  dup2(nowhere, 2);
  close(nowhere);
  const int exit_code = call();
  std::fflush(stdout);
  std::fflush(stderr);
  std::clearerr(stdout);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  return exit_code;
}

// The names in the working directory.
std::set<std::string> FilesHere() {
  std::set<std::string> names;
  DIR* directory = opendir(".");
  Expect(directory != nullptr, "cannot list the scratch directory");
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(directory);
  return names;
}

std::string TrimmedRight(std::string word) {
  while (!word.empty() && (word.back() == ' ' || word.back() == '\0')) word.pop_back();
  return word;
}

// A pair's words in UTF-8, blanks at their ends cut.
using Utf8Pair = std::pair<std::string, std::string>;
Utf8Pair Utf8PairOf(const PairState& pair, CodePage page) {
  return {TrimmedRight(MergeWordAsUtf8(pair, kPartEsperanto, page)),
          TrimmedRight(MergeWordAsUtf8(pair, kPartGerman, page))};
}

// A table as the merge reads it, silenced; false when it is refused.
bool ReadSide(const char* name, MergeTable& side) {
  return RunSilenced([&] { return ReadMergeSide(name, side); }) == 0;
}

void CheckMerged(const std::set<Utf8Pair>& known, CodePage our_page, const std::set<Utf8Pair>& unholdable_theirs,
                 int exit_code) {
  WordTable handle{};
  OpenTable(handle, kTableNames[1]);
  Expect(handle.TableFile >= 0, "the merged table does not open");
  Expect(WhyTableNotServed(handle, kTableNames[1]).empty(), "the merged table cannot be served");
  CloseTable(handle);
  MergeTable merged;
  Expect(ReadSide(kTableNames[1], merged), "the merge cannot read the merged table");
  Expect(merged.Layout.WordCodePage == our_page, "the merged table is not in our code page");
  for (const PairState& pair : merged.Pairs) {
    std::string ignored;
    Expect(AppendStoredAsUtf8(ignored, our_page, EsperantoOf(pair), true), "a merged F1 does not decode in our page");
    Expect(AppendStoredAsUtf8(ignored, our_page, GermanOf(pair), false), "a merged F2 does not decode in our page");
    const Utf8Pair words = Utf8PairOf(pair, our_page);
    Expect(known.count(words) != 0, "a merged pair is the pair of none of the three tables");
    if (exit_code == kExitSuccess) {
      Expect(unholdable_theirs.count(words) == 0, "a word that our page cannot hold was merged without a conflict");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InDirectory in_scratch{ScratchDirectory()};
  Expect(in_scratch.Entered, "cannot enter the scratch directory");
  for (const std::string& name : FilesHere()) unlink(name.c_str());
  InputBytes input{data, size};
  for (int side = 0; side < 3; ++side) {
    const auto [table, cpg] = MakeTable(input);
    Expect(WriteWhole(kTableNames[side], table), "cannot write a scratch table");
    if (!cpg.empty()) Expect(WriteWhole(kCpgNames[side], cpg), "cannot write a scratch .cpg");
  }
  // What the three tables hold, as the merge's own reading sees them.
  std::set<Utf8Pair> known, unholdable_theirs;
  MergeTable sides[3];
  bool readable[3];
  for (int side = 0; side < 3; ++side) {
    readable[side] = ReadSide(kTableNames[side], sides[side]);
    if (!readable[side]) continue;
    for (const PairState& pair : sides[side].Pairs) known.insert(Utf8PairOf(pair, sides[side].Layout.WordCodePage));
  }
  const std::string ours_before = ReadWhole(kTableNames[1]);
  const std::set<std::string> files_before = FilesHere();
  const int exit_code = RunSilenced([] {
    return RunMerge({kTableNames[0], kTableNames[1], kTableNames[2]});
  });
  Expect(exit_code == kExitSuccess || exit_code == kExitIncomplete || exit_code == kExitFileError ||
             exit_code == kExitNotDurable,
         "the merge ended with an exit code it does not name");
  Expect(FilesHere() == files_before, "the merge left a new file beside the tables");
  if (exit_code == kExitFileError) {
    Expect(ReadWhole(kTableNames[1]) == ours_before, "a refused merge changed OURS");
    return 0;
  }
  Expect(readable[1] && readable[2], "the merge merged a table that it cannot read");
  const CodePage our_page = sides[1].Layout.WordCodePage;
  std::set<Utf8Pair> base_pairs;
  if (readable[0]) {
    for (const PairState& pair : sides[0].Pairs) base_pairs.insert(Utf8PairOf(pair, sides[0].Layout.WordCodePage));
  }
  for (const PairState& pair : sides[2].Pairs) {
    const Utf8Pair words = Utf8PairOf(pair, sides[2].Layout.WordCodePage);
    if (pair.Deleted || base_pairs.count(words) != 0) continue;
    if (!Utf8AsStored(our_page, words.first).Fits || !Utf8AsStored(our_page, words.second).Fits) {
      unholdable_theirs.insert(words);
    }
  }
  CheckMerged(known, our_page, unholdable_theirs, exit_code);
  return 0;
}
