// nelvas-table import: appends the pairs of a UTF-8 CSV or TSV list to a
// word table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <vector>

#include "pairs/word_pairs.h"
#include "table/read_only_table.h"
#include "table/table_code_page.h"
#include "table/record_blocks.h"
#include "table/table_io.h"
#include "table/word_table.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/lists/delimited_text.h"
#include "tool/lists/import_line.h"
#include "tool/lists/import_list.h"
#include "tool/lists/list_dialect.h"
#include "tool/lists/list_encoding.h"
#include "tool/lists/list_notices.h"
#include "tool/lists/pair_blocks.h"
#include "tool/tables/check_table.h"
#include "tool/tables/code_page_driver.h"
#include "tool/tables/field_views.h"
#include "tool/tables/word_table_defaults.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"
#include "tool/work_in_parts.h"

namespace {

constexpr const char* kImportHelp =
    "Usage: nelvas-table import FILE LIST [--level N]\n"
    "         [--separator S] [--encoding E] [--columns C] [--x-system] [--keep-duplicates]\n"
    "         [--spreadsheet]\n"
    "Appends the word pairs of LIST, a CSV or TSV file (- reads standard input),\n"
    "to the word table FILE. Each line holds the Esperanto word, then the German\n"
    "word, and optionally the levels German to Esperanto and Esperanto to German,\n"
    "as export writes them; further columns are not imported. Fields may be quoted\n"
    "as spreadsheets quote them. A first line that names the columns, in any order\n"
    "(Deutsch,Esperanto; eo,de; Front,Back; Vorto,Traduko; export's own), says\n"
    "which is which and is not stored, and so does \"#columns:\" of flash cards;\n"
    "lines beginning with \"#\" are skipped. The separator (tab, semicolon or\n"
    "comma) is judged from the whole list unless a first line \"sep=;\" or a\n"
    "flash-card statement \"#separator:tab\" names it; flash-card fields in HTML\n"
    "become plain text. A list is UTF-8, or UTF-16 by its byte-order mark.\n"
    "The Esperanto letters with circumflex are stored as \"^c\" and so on, \xC5\xAD as \"\xC3\xBA\".\n"
    "The whole list is read before anything is stored. A line that does not fit (a\n"
    "word too long for its field, a character that code page 437 cannot hold, a\n"
    "malformed line) is reported with its number and not stored; the other lines\n"
    "are stored. When a line is not valid in the list's encoding, nothing is stored,\n"
    "and the encodings that read the whole list are named.\n"
    "Pairs that the table holds already (the same Esperanto and German word) are\n"
    "skipped.\n"
    "  --level N          the level of both directions for pairs without levels (default 1)\n"
    "  --separator S      tab, comma, semicolon, pipe or colon, whatever the list says\n"
    "  --encoding E       utf8 (the default), cp1252 (Windows), latin1 or cp437 (DOS)\n"
    "  --columns C        which column is what, e.g. de,eo,-,F12: eo, de, F12, F21, or -\n"
    "                     for a column not imported; it decides before a header line,\n"
    "                     and a header that names the columns otherwise is reported\n"
    "  --x-system         the Esperanto words are in the x-system: cx becomes \xC4\x89 and so on\n"
    "  --keep-duplicates  store pairs that the table holds already\n"
    "  --spreadsheet      the list is an export --spreadsheet: the apostrophe it put\n"
    "                     before a cell is taken off\n"
    "A table whose header byte 29 names another code page than 437 takes no words.\n"
    "Exit code 0 when every line was stored, 1 when some were not, 2 for a wrong\n"
    "command line, 3 when a file cannot be used.\n";

constexpr int kDefaultStartLevel = 1;

// Writes the gathered pairs; false when not all of them reached the table.
bool StoreBlock(WordTable& table, PairBlock& block, ImportTally& tally, int& first_missing_line) {
  if (block.Lines.empty()) return true;
  tally.Stored += WritePairBlock(table, block, first_missing_line);
  return first_missing_line == 0;
}

// The pairs of a list, found by their words: a hash table of their numbers,
// whose words stay in the list's buffer. A table of tens of thousands of
// records is then walked once without copying any of its words, which a
// set of the table's pairs would hold in megabytes.
struct ListedPairIndex {
  const CheckedList* List = nullptr;
  // 0 when empty, else the high half of the words' hash and the number + 1
  // of the first pair with those words: a look-up compares the words only
  // where the hashes agree, not at every slot it passes.
  std::vector<uint64_t> Slots;
  std::vector<uint32_t> SameNext;  // per pair: the number + 1 of another with the same words, 0 for none
};

constexpr uint64_t kHashHalf = ~uint64_t{0xFFFFFFFF};


uint32_t NumberIn(uint64_t slot) { return static_cast<uint32_t>(slot & 0xFFFFFFFF); }

// The words of a pair as they are compared: without the blanks that fill their fields.
struct ComparedWords {
  std::string_view Esperanto;
  std::string_view German;
};

ComparedWords ComparedWordsOf(const CheckedList& list, const ListedPair& pair) {
  return {WithoutFillingBlanks(EsperantoOf(list, pair)), WithoutFillingBlanks(GermanOf(list, pair))};
}

// The hash of a pair's words, made of each word's hash without joining
// them: the table's words are hashed where they lie in its records.
uint64_t HashOfWords(ComparedWords words) {
  const std::hash<std::string_view> hash;
  const uint64_t esperanto = hash(words.Esperanto);
  return (esperanto ^ (esperanto >> 29)) * 0x9E3779B97F4A7C15u + hash(words.German);
}

// The slot that holds the pairs with `words`, or the empty one where they would go.
size_t SlotOfWords(const ListedPairIndex& index, ComparedWords words, uint64_t hash) {
  const size_t mask = index.Slots.size() - 1;
  for (size_t slot = size_t(hash) & mask;; slot = (slot + 1) & mask) {
    const uint64_t entry = index.Slots[slot];
    if (entry == 0) return slot;
    if ((entry & kHashHalf) != (hash & kHashHalf)) continue;
    const ComparedWords there = ComparedWordsOf(*index.List, index.List->Pairs[NumberIn(entry) - 1]);
    if (there.Esperanto == words.Esperanto && there.German == words.German) return slot;
  }
}

// A part of the pairs to hash: fewer would not pay for starting a thread.
constexpr size_t kLeastPairsPerPart = 8192;

ListedPairIndex IndexListedPairs(const CheckedList& list) {
  ListedPairIndex index;
  index.List = &list;
  const size_t count = list.Pairs.size();
  size_t slots = 16;
  while (slots < 2 * count) slots *= 2;
  index.Slots.assign(slots, 0);
  index.SameNext.assign(count, 0);
  // Every hash first, so that each pair's slot is fetched into the cache
  // some pairs before it is filled; each on its own, so that a long list
  // is hashed in parts side by side.
  std::vector<uint64_t> hashes(count);
  const size_t parts = PartsFor(count, kLeastPairsPerPart);
  RunParts(parts, [&](size_t part) {
    const PartRange range = NthPart(0, count, parts, part);
    for (size_t i = range.First; i < range.End; ++i) hashes[i] = HashOfWords(ComparedWordsOf(list, list.Pairs[i]));
  });
  constexpr size_t kFetchedAhead = 16;  // pairs
  for (size_t i = 0; i < count; ++i) {
    if (i + kFetchedAhead < count) __builtin_prefetch(&index.Slots[size_t(hashes[i + kFetchedAhead]) & (slots - 1)]);
    const ComparedWords words = ComparedWordsOf(list, list.Pairs[i]);
    const uint64_t hash = hashes[i];
    uint64_t& entry = index.Slots[SlotOfWords(index, words, hash)];
    if (entry == 0) {
      entry = (hash & kHashHalf) | (i + 1);
    } else {
      index.SameNext[i] = index.SameNext[NumberIn(entry) - 1];
      index.SameNext[NumberIn(entry) - 1] = static_cast<uint32_t>(i + 1);
    }
  }
  return index;
}

// Marks the pairs of the list with `words` as held by the table.
void MarkHeld(const ListedPairIndex& index, ComparedWords words, uint64_t hash, std::vector<bool>& held) {
  for (uint32_t entry = NumberIn(index.Slots[SlotOfWords(index, words, hash)]); entry != 0 && !held[entry - 1];
       entry = index.SameNext[entry - 1]) {
    held[entry - 1] = true;
  }
}

// The descriptor of field `index` when it lies within a record of `table`,
// else none: the table was judged sound, so its word fields do.
const FieldDescriptor* FieldWithinRecord(const WordTable& table, int index) {
  if (index < 0 || index >= table.FieldCount) return nullptr;
  const FieldDescriptor& field = table.Fields[index];
  return size_t{1} + field.Offset + field.Length <= table.RecordLength ? &field : nullptr;
}

// The word that `field` holds in `record` (its flag byte first), without
// the blanks that fill it, where it lies: GetText's bytes without a copy.
std::string_view WordInRecord(std::string_view record, const FieldDescriptor* field) {
  if (field == nullptr) return {};
  return WithoutFillingBlanks(record.substr(size_t{1} + field->Offset, field->Length));
}

// What a walk over the table's blocks keeps from block to block.
struct TableWalk {
  const FieldDescriptor* Esperanto;
  const FieldDescriptor* German;
  std::vector<ComparedWords> Words;  // the words of each record of the block
  std::vector<uint64_t> Hashes;      // and their hashes
};

// Marks the pairs of the list that the records of `block` hold. Every
// record's slot is fetched into the cache first, while the others are
// hashed, then looked at: a list of tens of thousands of pairs outgrows
// the cache, and a look-up would else wait for memory every time.
void MarkHeldInBlock(const ListedPairIndex& index, const RecordBlock& block, TableWalk& walk, std::vector<bool>& held) {
  walk.Words.resize(size_t(block.Count));
  walk.Hashes.resize(size_t(block.Count));
  for (int32_t i = 0; i < block.Count; ++i) {
    const std::string_view record = BlockRecordBytes(block, block.First + i);
    walk.Words[size_t(i)] = {WordInRecord(record, walk.Esperanto), WordInRecord(record, walk.German)};
    walk.Hashes[size_t(i)] = HashOfWords(walk.Words[size_t(i)]);
    __builtin_prefetch(&index.Slots[size_t(walk.Hashes[size_t(i)]) & (index.Slots.size() - 1)]);
  }
  for (size_t i = 0; i < size_t(block.Count); ++i) MarkHeld(index, walk.Words[i], walk.Hashes[i], held);
}


// Marks the pairs of the list that records [range.First, range.End) hold,
// from 1, reading their blocks quietly (see ReadRecordBlockQuietly). A read
// that fails ends the walk of the range: the pairs of the blocks before are
// known.
void MarkHeldInRecords(const WordTable& table, const ListedPairIndex& index, PartRange range, TableWalk walk,
                       std::vector<bool>& held) {
  const auto per_block = static_cast<int32_t>(std::max<size_t>(1, kRecordBlockBytes / table.RecordLength));
  const auto last = static_cast<int32_t>(range.End) - 1;
  RecordBlock block;
  for (auto first = static_cast<int32_t>(range.First); first <= last; first += per_block) {
    if (ReadRecordBlockQuietly(table, first, std::min(per_block, last - first + 1), block) != 0) return;
    MarkHeldInBlock(index, block, walk, held);
  }
}

// A part of the table to walk: fewer records would not pay for a thread.
constexpr size_t kLeastRecordsPerPart = 8192;

// Per pair of the list: whether `table` holds the same words already. The
// table is read in blocks and its words looked at where they lie; a long
// table is walked in parts side by side, each marking what it finds on its
// own, and the marks are joined.
std::vector<bool> PairsInTable(const WordTable& table, const CheckedList& list) {
  std::vector<bool> held(list.Pairs.size(), false);
  if (table.RecordCount <= 0 || list.Pairs.empty() || table.RecordLength == 0) return held;
  const ListedPairIndex index = IndexListedPairs(list);
  const WordFieldIndices fields = FindWordFields(table);
  const TableWalk walk{FieldWithinRecord(table, fields.Esperanto), FieldWithinRecord(table, fields.German), {}, {}};
  const size_t records = size_t(table.RecordCount);
  const size_t parts = PartsFor(records, kLeastRecordsPerPart);
  std::vector<std::vector<bool>> found(parts, std::vector<bool>(list.Pairs.size(), false));
  RunParts(parts, [&](size_t part) {
    MarkHeldInRecords(table, index, NthPart(1, records + 1, parts, part), walk, found[part]);
  });
  for (const std::vector<bool>& part : found) {
    for (size_t i = 0; i < held.size(); ++i) held[i] = held[i] || part[i];
  }
  return held;
}

void ReportTableFull(int line, int pairs_left, const std::string& list_name, std::ostream& reports,
                     ImportTally& tally) {
  reports << list_name << ':' << line << ": the table holds " << kMaxWordRecords
          << " pairs, as many as the trainer can count; neither this pair nor any after it is stored\n";
  tally.Rejected += pairs_left;
}

// Stores the checked pairs in list order, in blocks of whole records; a
// failed write or a full table ends the storing.
void StorePairs(const CheckedList& checked, bool keep_duplicates, WordTable& table,
                const std::string& list_name, std::ostream& reports, ImportTally& tally) {
  const std::vector<ListedPair>& pairs = checked.Pairs;
  // Only the pairs the table held before count: a list that holds a pair
  // twice, as an export of a table that does, keeps both.
  const std::vector<bool> in_table = keep_duplicates ? std::vector<bool>(pairs.size(), false) : PairsInTable(table, checked);
  PairBlock block;
  NewWordPair stored{};  // one for all pairs, its words' buffers kept
  int missing_line = 0;
  for (size_t i = 0; i < pairs.size() && missing_line == 0; ++i) {
    const ListedPair& listed = pairs[i];
    if (in_table[i]) {
      ++tally.Duplicates;
      continue;
    }
    // A deleted record of the list's export comes back deleted: the trainer
    // reads it like any other, other programs hide it, as they did before.
    // A pair that would take the table past its limit joins no block.
    stored.Esperanto.assign(EsperantoOf(checked, listed));
    stored.German.assign(GermanOf(checked, listed));
    stored.LevelDE = listed.LevelDE;
    stored.LevelED = listed.LevelED;
    stored.Deleted = listed.Deleted;
    if (!AddPairToBlock(table, stored, listed.Line, block)) {
      if (StoreBlock(table, block, tally, missing_line)) {
        ReportTableFull(listed.Line, static_cast<int>(pairs.size() - i), list_name, reports, tally);
      }
      break;
    }
    if (block.Lines.size() >= kPairsPerBlock) StoreBlock(table, block, tally, missing_line);
  }
  if (missing_line == 0) StoreBlock(table, block, tally, missing_line);
  if (missing_line != 0) {
    tally.Failure = "writing line " + std::to_string(missing_line) + " failed: " + DescribeTableStatus(TableStatus);
  }
}

// Why the table could not be opened for the import. A file that is not
// there, or no regular file, cannot be read at all; one in use or not
// writable cannot be opened for the import.
std::string DescribeFailedOpening(const std::string& path, int16_t status) {
  const bool unwritable = status == kTableInUse || status == EACCES || status == EPERM || status == EROFS;
  return (unwritable ? "cannot open " : "cannot read ") + path + ": " + DescribeTableStatus(status);
}

// The table must be a sound word table before anything is appended to it.
// It is judged on the very file that the import then writes to, opened
// once and locked: a file put in its place between a check and a second
// opening would else be written unjudged.
bool CheckTableForImport(int file, uint64_t size, const std::string& path, FoundLayout& layout,
                         CodePageJudgement& judged) {
  if (const int16_t status = ReadFoundLayout(file, size, layout); status != 0) {
    ReportError("cannot read " + path + ": " + DescribeTableStatus(status));
    return false;
  }
  ReadOnlyTable view;
  view.Path = path;
  view.Layout = layout;
  view.File = OwnedFile(file);  // borrowed for the check; the import closes it
  const std::vector<TableProblem> problems = FindLayoutProblems(view);
  view.File.Release();
  if (!HasProblemBeyondWarnings(problems)) {
    if (const int16_t status = JudgeCodePageOfFile(file, layout, path, judged)) {
      ReportError("cannot read the words of " + path + ": " + DescribeTableStatus(status));
      return false;
    }
    if (TakesNewWords(judged.Page)) return true;
    RefuseUnknownCodePage("nothing imported: " + path, path, judged);
    return false;
  }
  ReportError("nothing imported: " + path + " is not a sound word table:");
  for (const TableProblem& problem : problems) {
    if (HasProblemBeyondWarnings({problem})) std::fprintf(stderr, "  %s\n", problem.Text.c_str());
  }
  std::fprintf(stderr, "\"nelvas-table check %s\" tells more.\n", PrintableUtf8(path).c_str());
  return false;
}

int ImportInto(const std::string& path, int list, const std::string& list_name,
               const ListOptions& options) {
  if (const int refused = RefuseOutputOnto(path, "the table")) return refused;
  uint64_t size = 0;
  int16_t status = 0;
  OwnedFile file(OpenTableFile(path.c_str(), size, status));
  if (file.Descriptor < 0) {
    ReportError(DescribeFailedOpening(path, status));
    return kExitFileError;
  }
  FoundLayout layout;
  CodePageJudgement judged;
  if (!CheckTableForImport(file.Descriptor, size, path, layout, judged)) return kExitFileError;
  WordTable table;
  OpenTableOnFile(table, file.Release(), layout);
  table.WordCodePage = judged.Page;  // the words go in in the table's own code page
  // A table without the optional end-of-file marker ends one byte before the
  // window of its last record is full, so opening one whose only record is
  // that last one reads it short. The import reads no record: no refusal.
  if (TableStatus == kShortRead && table.TableFile >= 0) TableStatus = 0;
  if (TableStatus != 0) {
    ReportError("cannot open " + path + ": " + DescribeTableStatus(TableStatus));
    CloseTable(table);
    return kExitFileError;
  }
  ImportTally tally;
  ImportWordList(list, list_name, table, options, std::cerr, tally);
  CloseTable(table);  // brings the header's record count and date up to date
  if (!tally.ListRefusal.empty()) {
    ReportError("nothing imported: " + tally.ListRefusal);
    return kExitFileError;
  }
  if (tally.Failure.empty() && TableStatus != 0) tally.Failure = "closing failed: " + DescribeTableStatus(TableStatus);
  std::string summary = PrintableUtf8(path) + ": " + CountOf(tally.Stored, "pair") + " stored, " + CountOf(tally.Rejected, "line") +
                        " not stored";
  if (tally.Duplicates > 0) summary += ", " + CountOf(tally.Duplicates, "pair") + " already in the table skipped";
  // What was stored is said also when standard output fails: a script
  // that took the import for failed would store the pairs twice.
  if (tally.Stored > 0) {
    ShowRecordOfAChange(summary + "\n", "what it stored");
  } else {
    std::printf("%s\n", summary.c_str());
  }
  if (!tally.Failure.empty()) {
    ReportError(path + ": " + tally.Failure + "; the table keeps the " + CountOf(tally.Stored, "pair") +
                " stored before");
    return kExitFileError;
  }
  return tally.Rejected > 0 ? kExitIncomplete : kExitSuccess;
}

// Why the open list `file` cannot serve, or empty when it can.
std::string ProblemOfList(int file, const std::string& list_name, const std::string& table_path) {
  struct stat list_status {};
  if (FileOps.Stat(file, &list_status) != 0) return "";  // reading it tells why
  if (S_ISDIR(list_status.st_mode)) return "cannot read " + list_name + ": " + DescribeError(EISDIR);
  // A list name forgotten (or completed to the table's own name) would read
  // the table's bytes as lines while appending to it.
  struct stat table_status {};
  if (FileOps.StatPath(table_path.c_str(), &table_status) == 0 && list_status.st_ino == table_status.st_ino &&
      list_status.st_dev == table_status.st_dev) {
    return "nothing imported: the LIST " + list_name + " is the table itself";
  }
  return "";
}

}  // namespace

void ImportWordList(int list, const std::string& list_name, WordTable& table,
                    const ListOptions& options, std::ostream& reports, ImportTally& tally) {
  const int esperanto = FindField(table, kEsperantoField);
  const int german = FindField(table, kGermanField);
  if (esperanto < 0 || german < 0) {
    tally.ListRefusal = "the table has no field " + std::string(esperanto < 0 ? kEsperantoField : kGermanField);
    return;
  }
  const WordWidths widths{table.Fields[esperanto].Length, table.Fields[german].Length, table.WordCodePage};
  const CheckedList checked = CheckWordList(list, options, widths);
  if (!checked.ReadFailed) tally.ListRefusal = RefusalOfList(checked, list_name);
  if (!checked.ReadFailed && tally.ListRefusal.empty()) ReportListNotices(checked, list_name, reports);
  for (const LineRefusal& refusal : checked.Refusals) {
    reports << PrintableUtf8(list_name) << ':' << refusal.Line << ": " << refusal.Problem << "; not stored\n";
  }
  tally.Rejected = static_cast<int>(checked.Refusals.size());
  if (checked.ReadFailed) {
    tally.Failure = "cannot read " + list_name + " to its end";
    return;
  }
  if (!tally.ListRefusal.empty()) return;
  StorePairs(checked, options.KeepDuplicates, table, list_name, reports, tally);
}


namespace {

// Reads the options that shape the list's reading; empty on success, else the usage error.
std::string ReadListOptions(const ParsedArguments& parsed, ListOptions& options) {
  options.StartLevel = kDefaultStartLevel;
  if (HasOption(parsed, "level") && !ReadWholeNumber(OptionValue(parsed, "level"), 0, 9, options.StartLevel)) {
    return "the level must be a digit from 0 to 9";
  }
  if (HasOption(parsed, "separator") && !ReadSeparatorName(OptionValue(parsed, "separator"), options.Dialect.Separator)) {
    return "the separator must be tab, comma, semicolon, pipe or colon";
  }
  if (HasOption(parsed, "encoding") && !ReadEncodingName(OptionValue(parsed, "encoding"), options.Encoding)) {
    return "the encoding must be utf8, cp1252, latin1 or cp437";
  }
  if (HasOption(parsed, "columns")) {
    if (std::string problem = ReadColumnRoles(OptionValue(parsed, "columns"), options.Dialect.Columns);
        !problem.empty()) {
      return "--columns: " + problem;
    }
  }
  options.Words.XSystem = HasOption(parsed, "x-system");
  options.Words.SpreadsheetGuards = HasOption(parsed, "spreadsheet");
  options.KeepDuplicates = HasOption(parsed, "keep-duplicates");
  return "";
}

}  // namespace

int RunImport(const std::vector<std::string>& arguments) {
  const std::vector<KnownOption> known = {{"level", true},   {"separator", true}, {"encoding", true},
                                          {"columns", true}, {"x-system", false}, {"keep-duplicates", false},
                                          {"spreadsheet", false}};
  const ParsedArguments parsed =
      ReadCommandLine(arguments, {"import", kImportHelp, known, 2, "give the table FILE and the word LIST"});
  if (parsed.Ended) return parsed.ExitCode;
  ListOptions options;
  if (const std::string problem = ReadListOptions(parsed, options); !problem.empty()) {
    return ReportUsageError("import", problem);
  }
  const std::string path = TableFileName(parsed.Operands[0]);
  const std::string& list_name = parsed.Operands[1];
  const bool from_input = list_name == "-";
  OwnedFile list_file(from_input ? -1 : FileOps.Open(list_name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!from_input && list_file.Descriptor < 0) {
    ReportError("cannot read " + list_name + ": " + DescribeError(errno));
    return kExitFileError;
  }
  if (!from_input) {
    if (const std::string problem = ProblemOfList(list_file.Descriptor, list_name, path); !problem.empty()) {
      ReportError(problem);
      return kExitFileError;
    }
  }
  return ImportInto(path, from_input ? STDIN_FILENO : list_file.Descriptor, from_input ? "standard input" : list_name,
                    options);
}
