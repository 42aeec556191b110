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
//   byte  code page (modulo 7): byte 29 = 0x01 (437), 0x02 (850), 0x57 or
//         0x03 (1252), 0 with UTF-8 words, 0 with a .cpg "UTF-8" beside,
//         0 with a .cpg "1252" beside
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
//     it had (or, for a page told by its words alone, with only plain ASCII
//     words left), every word of it decodes in that page and is (as UTF-8)
//     a word of one of the three tables in its place (F1 or F2: each word
//     of a pair may come from another side's edit), and a merge without
//     conflicts (0) had no pair of theirs whose word, new since the
//     ancestor, our page cannot hold.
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
  const char* Cpg;   // the text of the .cpg file beside it; empty for none
};

PageChoice PageChoiceOf(uint8_t byte) {
  switch (byte % 7) {
    case 0: return {0x01, CodePage::kCodePage437, ""};
    case 1: return {0x02, CodePage::kCodePage850, ""};
    case 2: return {0x57, CodePage::kWindows1252, ""};
    case 3: return {0x03, CodePage::kWindows1252, ""};
    case 4: return {0x00, CodePage::kUtf8, ""};
    case 5: return {0x00, CodePage::kUtf8, "UTF-8"};
    default: return {0x00, CodePage::kWindows1252, "1252"};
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
  return {bytes, page.Cpg};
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

// The words of the three tables in UTF-8, each kind apart: a merged pair
// may take its Esperanto word from one side's edit and its German word
// from the other's.
struct KnownWords {
  std::set<std::string> Esperanto;  // every F1 of the three tables
  std::set<std::string> German;     // every F2 likewise
};

void NoteWords(KnownWords& known, const MergeTable& side) {
  for (const PairState& pair : side.Pairs) {
    const Utf8Pair words = Utf8PairOf(pair, side.Layout.WordCodePage);
    known.Esperanto.insert(words.first);
    known.German.insert(words.second);
  }
}

// Whether their table holds a pair, not flagged, with a word that our
// page cannot hold and that the ancestor does not hold in its place: a
// word theirs brought in, which the merge can only name as a conflict.
bool TheirsBringUnholdableWord(const MergeTable& base, bool base_read, const MergeTable& theirs, CodePage our_page) {
  KnownWords ancestor;
  if (base_read) NoteWords(ancestor, base);
  for (const PairState& pair : theirs.Pairs) {
    if (pair.Deleted) continue;
    const Utf8Pair words = Utf8PairOf(pair, theirs.Layout.WordCodePage);
    if (!Utf8AsStored(our_page, words.first).Fits && ancestor.Esperanto.count(words.first) == 0) return true;
    if (!Utf8AsStored(our_page, words.second).Fits && ancestor.German.count(words.second) == 0) return true;
  }
  return false;
}

bool IsPlainAscii(std::string_view bytes) {
  for (const char byte : bytes) {
    if (static_cast<uint8_t>(byte) >= 0x80) return false;
  }
  return true;
}

// Whether the merged table reads in our page. A page told by nothing but
// the words' own bytes is no longer told once the merge left only plain
// ASCII words, which then read alike in every page.
bool InOurCodePage(const MergeTable& merged, CodePage our_page, bool told_by_words) {
  if (merged.Layout.WordCodePage == our_page) return true;
  if (!told_by_words) return false;
  for (const PairState& pair : merged.Pairs) {
    if (!IsPlainAscii(EsperantoOf(pair)) || !IsPlainAscii(GermanOf(pair))) return false;
  }
  return true;
}

void CheckMerged(const KnownWords& known, CodePage our_page, bool told_by_words) {
  WordTable handle{};
  OpenTable(handle, kTableNames[1]);
  Expect(handle.TableFile >= 0, "the merged table does not open");
  Expect(WhyTableNotServed(handle, kTableNames[1]).empty(), "the merged table cannot be served");
  CloseTable(handle);
  MergeTable merged;
  Expect(ReadSide(kTableNames[1], merged), "the merge cannot read the merged table");
  Expect(InOurCodePage(merged, our_page, told_by_words), "the merged table is not in our code page");
  for (const PairState& pair : merged.Pairs) {
    std::string ignored;
    Expect(AppendStoredAsUtf8(ignored, our_page, EsperantoOf(pair), true), "a merged F1 does not decode in our page");
    Expect(AppendStoredAsUtf8(ignored, our_page, GermanOf(pair), false), "a merged F2 does not decode in our page");
    const Utf8Pair words = Utf8PairOf(pair, our_page);
    Expect(known.Esperanto.count(words.first) != 0, "a merged F1 is a word of none of the three tables");
    Expect(known.German.count(words.second) != 0, "a merged F2 is a word of none of the three tables");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InDirectory in_scratch{ScratchDirectory()};
  Expect(in_scratch.Entered, "cannot enter the scratch directory");
  for (const std::string& name : FilesHere()) unlink(name.c_str());
  InputBytes input{data, size};
  bool ours_told_by_words = false;  // byte 29 of OURS is 0 and no .cpg is beside it
  for (int side = 0; side < 3; ++side) {
    const auto [table, cpg] = MakeTable(input);
    if (side == 1) ours_told_by_words = table[29] == 0 && cpg.empty();
    Expect(WriteWhole(kTableNames[side], table), "cannot write a scratch table");
    if (!cpg.empty()) Expect(WriteWhole(kCpgNames[side], cpg), "cannot write a scratch .cpg");
  }
  // What the three tables hold, as the merge's own reading sees them.
  KnownWords known;
  MergeTable sides[3];
  bool readable[3];
  for (int side = 0; side < 3; ++side) {
    readable[side] = ReadSide(kTableNames[side], sides[side]);
    if (readable[side]) NoteWords(known, sides[side]);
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
  if (exit_code == kExitSuccess) {
    Expect(!TheirsBringUnholdableWord(sides[0], readable[0], sides[2], our_page),
           "a word that our page cannot hold was merged without a conflict");
  }
  CheckMerged(known, our_page, ours_told_by_words);
  return 0;
}
