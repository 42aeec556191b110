// nelvas-table import: appends the pairs of a UTF-8 CSV or TSV list to a
// word table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "files/leftover_files.h"
#include "pairs/word_pairs.h"
#include "table/read_only_table.h"
#include "table/table_code_page.h"
#include "table/table_io.h"
#include "table/word_table.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/freed_memory.h"
#include "reviews/review_line.h"
#include "seam/file_ops.h"
#include "tool/lists/delimited_text.h"
#include "tool/imports/foreign_history.h"
#include "tool/lists/import_line.h"
#include "tool/imports/import_list.h"
#include "tool/lists/list_dialect.h"
#include "tool/lists/list_encoding.h"
#include "tool/imports/list_notices.h"
#include "tool/imports/pair_blocks.h"
#include "tool/imports/pairs_in_table.h"
#include "tool/imports/word_list_file.h"
#include "tool/tables/check_table.h"
#include "tool/tables/code_page_driver.h"
#include "tool/access/field_views.h"
#include "tool/access/table_access.h"
#include "tool/access/word_table_defaults.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

namespace {

constexpr const char* kImportHelp =
    "Usage: nelvas-table import FILE LIST [--level N]\n"
    "         [--separator S] [--encoding E] [--columns C] [--x-system]\n"
    "         [--keep-duplicates] [--spreadsheet] [--as-written] [--dry-run]\n"
    "         [--reviews LOG]\n"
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
    "become plain text, without sound references and comments. A list is UTF-8,\n"
    "or UTF-16 by its byte-order mark; UTF-16 without it and UTF-32 are named and\n"
    "refused. A column that a header line names with a name import does not know\n"
    "is not imported.\n"
    "The Esperanto letters with circumflex are stored as \"^c\" and so on, \xC5\xAD as \"\xC3\xBA\".\n"
    "The whole list is read before anything is stored. A line that does not fit (a\n"
    "word too long for its field, a character that code page 437 cannot hold, a\n"
    "malformed line) is reported with its number and not stored; the other lines\n"
    "are stored. When a line is not valid in the list's encoding, nothing is stored,\n"
    "and the encodings that read the whole list are named.\n"
    "Pairs that the table holds already (the same Esperanto and German word) are\n"
    "skipped. A list whose words are in the x-system or hold \"?\" for lost letters,\n"
    "or whose columns seem to stand German first, stores nothing: the message\n"
    "names the options that store it right.\n"
    "  --level N          the level of both directions for pairs without levels\n"
    "                     (default 1)\n"
    "  --separator S      tab, comma, semicolon, pipe or colon, whatever the list\n"
    "                     says\n"
    "  --encoding E       utf8 (the default), cp1252 (Windows), latin1 or cp437 (DOS)\n"
    "  --columns C        which column is what, e.g. de,eo,-,F12: eo, de, F12, F21,\n"
    "                     or - for a column not imported; it decides before a header\n"
    "                     line, and a header that names the columns otherwise is\n"
    "                     reported\n"
    "  --x-system         the Esperanto words are in the x-system: cx becomes \xC4\x89\n"
    "                     and so on\n"
    "  --keep-duplicates  store pairs that the table holds already\n"
    "  --spreadsheet      the list is an export --spreadsheet: the apostrophe it put\n"
    "                     before a cell is taken off\n"
    "  --as-written       store x-system words and lost letters as they are written\n"
    "  --dry-run          show the pairs that would be stored, and every notice, as a\n"
    "                     list that import reads; nothing is written to the table\n"
    "  --reviews LOG      the review log that another trainer's history goes to\n"
    "                     (default nelvas-reviews.tsv in the working directory)\n"
    "LIST may also be another trainer's file, told by its content: a KVTML\n"
    "vocabulary of Parley or KWordQuiz (the Esperanto and German translations by\n"
    "their names or locales, or --columns de,eo by their places; each grade the\n"
    "level of asking for its translation), a spreadsheet (.ods, .xlsx: the first\n"
    "sheet, read as a CSV list), or an Anki package (.apkg: the first two fields\n"
    "of each note, or those --columns names; each direction's level the level\n"
    "rule over its card's reviews). Their history (the reviews of a package, the\n"
    "grades' dates of a vocabulary) is added to the review log, marked imported,\n"
    "for the pairs stored. Lessons, comments, pictures and sounds are passed over.\n"
    "A zip archive of anything else, XML that declares entities, and a file whose\n"
    "paths climb out of it are refused.\n"
    "A table whose header byte 29 names another code page than 437 takes no words.\n"
    "Exit code 0 when every line was stored, 1 when some were not, 2 for a wrong\n"
    "command line, 3 when a file cannot be used, 4 when the pairs were stored but\n"
    "could not be brought to the disk.\n";

constexpr int kDefaultStartLevel = 1;

// The first pair that did not reach the table, and why.
struct MissingPair {
  int Line = 0;        // its list line, 0 while every pair reached the table
  int16_t Status = 0;  // the status of the write that failed
};

// Writes the gathered pairs; false when not all of them reached the table.
// A dry run writes nothing: the block keeps growing, so that the table's
// limit still counts every pair that would be stored.
bool StoreBlock(WordTable& table, PairBlock& block, bool dry_run, ImportTally& tally, MissingPair& missing) {
  if (block.Lines.empty() || dry_run) return true;
  int32_t appended = 0;
  missing.Status = WritePairBlock(table, block, appended, missing.Line);
  tally.Stored += appended;
  // The disk writes the block while the next is made, so that the sync at
  // the end waits for little more than the last. Only a head start: a
  // failure here is the sync's to report.
  if (missing.Status == 0) FileOps.StartWriteback(table.TableFile);
  return missing.Line == 0;
}

// Appends the pair as export writes it, so that what a dry run shows can
// be looked at, changed and imported: its words in UTF-8, its levels, and
// "*" after a deleted one.
void ShowPair(const CheckedList& checked, const ListedPair& pair, std::string& shown) {
  AppendDelimitedField(shown, FromProgramText(EsperantoOf(checked, pair)), ',');
  shown += ',';
  AppendDelimitedField(shown, FromProgramText(GermanOf(checked, pair)), ',');
  shown += ',';
  shown += static_cast<char>('0' + pair.LevelDE);
  shown += ',';
  shown += static_cast<char>('0' + pair.LevelED);
  shown += pair.Deleted ? ",*\n" : "\n";
}

void ReportTableFull(int line, int pairs_left, const std::string& list_name, ListReports& reports,
                     ImportTally& tally) {
  reports << list_name << ':' << line << ": the table holds " << kMaxWordRecords
          << " pairs, as many as the trainer can count; neither this pair nor any after it is stored\n";
  tally.Rejected += pairs_left;
}

// Stores the checked pairs in list order, in blocks of whole records; a
// failed write or a full table ends the storing. A dry run (--dry-run)
// goes the same way to the block, writes nothing, and shows each pair on
// standard output, the first line export's header and the last a comment.
// The lines of the pairs stored go into `stored_lines`, in order.
void StorePairs(const CheckedList& checked, const ListOptions& options, WordTable& table,
                const std::string& list_name, ListReports& reports, ImportTally& tally,
                std::vector<int>& stored_lines) {
  const std::vector<ListedPair>& pairs = checked.Pairs;
  const bool dry_run = options.DryRun;
  // Only the pairs the table held before count: a list that holds a pair
  // twice, as an export of a table that does, keeps both. A table whose
  // records cannot all be read gets none of them: each would be stored
  // again when the records that hold it were not read.
  std::vector<bool> in_table(pairs.size(), false);
  int32_t failed = 0;
  if (const int16_t status = options.KeepDuplicates ? 0 : PairsInTable(table, checked, in_table, failed);
      status != 0) {
    tally.ListRefusal = "record " + std::to_string(failed) + " of the table cannot be read to find the pairs it " +
                        "holds already: " + DescribeTableStatus(status);
    return;
  }
  std::string shown = dry_run ? "Esperanto,Deutsch,D->E,E->D\n" : "";
  stored_lines.reserve(pairs.size());  // once: grown by doubling, it would be copied and touched twice over
  PairBlock block;
  MissingPair missing;
  for (size_t i = 0; i < pairs.size() && missing.Line == 0; ++i) {
    const ListedPair& listed = pairs[i];
    if (in_table[i]) {
      ++tally.Duplicates;
      continue;
    }
    // A deleted record of the list's export comes back deleted: the trainer
    // reads it like any other, other programs hide it, as they did before.
    // A pair that would take the table past its limit joins no block.
    const WordPairView stored{EsperantoOf(checked, listed), GermanOf(checked, listed), listed.LevelDE,
                              listed.LevelED, listed.Deleted};
    stored_lines.push_back(listed.Line);
    if (!AddPairToBlock(table, stored, listed.Line, block)) {
      if (StoreBlock(table, block, dry_run, tally, missing)) {
        ReportTableFull(listed.Line, static_cast<int>(pairs.size() - i), list_name, reports, tally);
      }
      break;
    }
    if (dry_run) ShowPair(checked, listed, shown);
    if (block.Lines.size() >= kPairsPerBlock) StoreBlock(table, block, dry_run, tally, missing);
  }
  if (missing.Line == 0) StoreBlock(table, block, dry_run, tally, missing);
  if (dry_run) {
    tally.Stored = static_cast<int>(block.Lines.size());
    std::fwrite(shown.data(), 1, shown.size(), stdout);
  }
  // Pairs are stored in order until the first that is not.
  stored_lines.resize(std::min(stored_lines.size(), size_t(tally.Stored)));
  if (missing.Line != 0) {
    tally.Failure = "writing line " + std::to_string(missing.Line) + " failed: " + DescribeTableStatus(missing.Status);
  }
}

// A dry run of a list refused for its lost letters shows the pairs
// --as-written would store; the refusal, and its hint, stand.
void ShowAsWritten(const CheckedList& checked, const ListOptions& options, WordTable& table,
                   const std::string& list_name, ListReports& reports, ImportTally& tally) {
  const std::string refusal = tally.ListRefusal;
  tally.ListRefusal.clear();
  std::vector<int> stored_lines;
  StorePairs(checked, options, table, list_name, reports, tally, stored_lines);
  tally.ShownAsWritten = tally.ListRefusal.empty();
  tally.ListRefusal = refusal;
}

// What the import stored, or a dry run would store: "T: 2 pairs stored, 1 line not stored, ...".
std::string StoredSummary(const std::string& path, const ImportTally& tally, const ListOptions& options) {
  std::string summary = PrintableUtf8(path) + ": " + CountOf(tally.Stored, "pair") +
                        (!options.DryRun        ? " stored, "
                         : tally.ShownAsWritten ? " would be stored with --as-written, "
                                                : " would be stored, ") +
                        CountOf(tally.Rejected, "line") + " not stored";
  if (tally.Duplicates > 0) summary += ", " + CountOf(tally.Duplicates, "pair") + " already in the table skipped";
  return summary;
}

// The table must be a sound word table before anything is appended to it.
// It was judged on the very file that the import then writes to, opened
// once and locked (OpenFileForChange): a file put in its place between a
// check and a second opening would else be written unjudged.
bool CheckTableForImport(int file, const std::string& path, const LayoutJudgement& judged,
                         CodePageJudgement& code_page) {
  if (!HasProblemBeyondWarnings(judged.Problems)) {
    if (const int16_t status = JudgeCodePageOfFile(file, judged.Layout, path, code_page)) {
      ReportError("cannot read the words of " + path + ": " + DescribeTableStatus(status));
      return false;
    }
    if (TakesNewWords(code_page.Page)) return true;
    RefuseUnknownCodePage("nothing imported: " + path, path, code_page);
    return false;
  }
  ReportError("nothing imported: " + path + " is not a sound word table:");
  for (const TableProblem& problem : judged.Problems) {
    if (HasProblemBeyondWarnings({problem})) std::fprintf(stderr, "  %s\n", problem.Text.c_str());
  }
  std::fprintf(stderr, "\"nelvas-table check %s\" tells more.\n", PrintableUtf8(path).c_str());
  return false;
}

int ImportInto(const std::string& path, int list, const std::string& list_name,
               const ListOptions& options) {
  OwnedFile file;
  LayoutJudgement judged;
  if (const int refused = OpenFileForChange(path, "import into", file, judged)) return refused;
  CodePageJudgement code_page;
  if (!CheckTableForImport(file.Descriptor, path, judged, code_page)) return kExitFileError;
  RemoveLeftoverFiles(path);  // what killed rewrites of the table left
  WordTable table;
  int16_t opened = OpenTableOnFile(table, file.Release(), judged.Layout);
  table.WordCodePage = code_page.Page;  // the words go in in the table's own code page
  // A table without the optional end-of-file marker ends one byte before the
  // window of its last record is full, so opening one whose only record is
  // that last one reads it short. The import reads no record: no refusal.
  if (opened == kShortRead && table.TableFile >= 0) opened = 0;
  if (opened != 0) {
    ReportError("cannot open " + path + ": " + DescribeTableStatus(opened));
    CloseTable(table);
    return kExitFileError;
  }
  ImportTally tally;
  // The refusals go to standard error as they are found.
  ListReports reports{stderr};
  ImportWordList(list, list_name, table, options, reports, tally);
  // What was stored reaches the disk before the exit says so.
  const int16_t synced = tally.Stored > 0 ? SyncTable(table) : 0;
  CloseTable(table);  // brings the header's record count and date up to date
  if (!tally.ListRefusal.empty()) {
    if (tally.ShownAsWritten) std::printf("# %s; --dry-run stored nothing\n", StoredSummary(path, tally, options).c_str());
    ReportError("nothing imported: " + tally.ListRefusal);
    return kExitFileError;
  }
  if (tally.Failure.empty() && TableStatus != 0) tally.Failure = "closing failed: " + DescribeTableStatus(TableStatus);
  std::string summary = StoredSummary(path, tally, options);
  // A failed write or read ends the import: what came after it in the list
  // was never looked at, so "0 lines not stored" alone would mislead.
  if (!tally.Failure.empty()) summary += "; the import stopped (see below): the rest of the list was not stored";
  if (tally.Reviews > 0) {
    summary += ", " + CountOf(int(tally.Reviews), "review") + " of their history written to " +
               PrintableUtf8(options.ReviewLog);
  }
  // After the pairs a dry run shows, as a comment that import would skip.
  if (options.DryRun) summary = "# " + summary + "; --dry-run stored nothing";
  // What was stored is said also when standard output fails: a script
  // that took the import for failed would store the pairs twice.
  if (tally.Stored > 0 && !options.DryRun) {
    ShowRecordOfAChange(summary + "\n", "what it stored");
  } else {
    std::printf("%s\n", summary.c_str());
  }
  if (!tally.ReviewFailure.empty()) {
    ReportError("the rest of the history was not written to " + options.ReviewLog + ": " + tally.ReviewFailure +
                "; the pairs and their levels are stored");
  }
  if (!tally.Failure.empty()) {
    ReportError(path + ": " + tally.Failure + "; the table keeps the " + CountOf(tally.Stored, "pair") +
                " stored before");
    return kExitFileError;
  }
  if (const int not_durable = ReportIfNotDurable(path, synced)) return not_durable;
  return tally.Rejected > 0 || !tally.ReviewFailure.empty() ? kExitIncomplete : kExitSuccess;
}

// Why the open list `file` cannot serve, or empty when it can.
std::string ProblemOfList(int file, bool from_input, const std::string& list_name, const std::string& table_path) {
  // A closed standard input reads as empty: no list at all is no list of no pairs.
  if (from_input && StandardInputWasClosed()) {
    return "nothing imported: standard input is closed; give the LIST as a file, or send it in";
  }
  struct stat list_status {};
  if (FileOps.Stat(file, &list_status) != 0) return "";  // reading it tells why
  if (S_ISDIR(list_status.st_mode)) return "cannot read " + list_name + ": " + DescribeError(EISDIR);
  // A list name forgotten (or completed to the table's own name) would read
  // the table's bytes as lines while appending to it.
  struct stat table_status {};
  if (FileOps.StatPath(table_path.c_str(), &table_status) == 0 && list_status.st_ino == table_status.st_ino &&
      list_status.st_dev == table_status.st_dev) {
    return "nothing imported: " + (from_input ? std::string("standard input") : "the LIST " + list_name) +
           " is the table itself";
  }
  return "";
}

}  // namespace

void ImportWordList(int list, const std::string& list_name, WordTable& table,
                    const ListOptions& options, ListReports& reports, ImportTally& tally) {
  const int esperanto = FieldIndex(table, kEsperantoField);
  const int german = FieldIndex(table, kGermanField);
  if (esperanto < 0 || german < 0) {
    tally.ListRefusal = "the table has no field " + std::string(esperanto < 0 ? kEsperantoField : kGermanField);
    return;
  }
  const WordWidths widths{table.Fields[esperanto].Length, table.Fields[german].Length, table.WordCodePage};
  const CheckedList checked = CheckWordList(list, options, widths);
  if (!checked.ReadFailed) tally.ListRefusal = RefusalOfList(checked, list_name, options);
  if (!checked.ReadFailed && tally.ListRefusal.empty()) ReportListNotices(checked, list_name, options, reports);
  for (const LineRefusal& refusal : checked.Refusals) {
    reports << PrintableUtf8(list_name) << ':' << refusal.Line << ": " << refusal.Problem << "; not stored\n";
  }
  tally.Rejected = static_cast<int>(checked.Refusals.size());
  if (checked.ReadFailed) {
    tally.Failure = "cannot read " + list_name + " to its end";
    return;
  }
  if (!tally.ListRefusal.empty()) {
    if (options.DryRun && RefusedOnlyForLostLetters(checked)) {
      ShowAsWritten(checked, options, table, list_name, reports, tally);
    }
    return;
  }
  std::vector<int> stored_lines;
  StorePairs(checked, options, table, list_name, reports, tally, stored_lines);
  if (options.DryRun) return;  // nothing stored, no history written
  const HistoryTally history =
      WriteForeignHistory(checked.KindReviews, stored_lines, checked, {options.ReviewLog, options.ReviewTable, table.WordCodePage});
  tally.Reviews = history.Written;
  tally.ReviewFailure = history.Problem;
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
  options.ReviewLog = HasOption(parsed, "reviews") ? OptionValue(parsed, "reviews") : kReviewLogFileName;
  if (options.ReviewLog.empty()) return "--reviews names the review log";
  options.AsWritten = HasOption(parsed, "as-written");
  options.DryRun = HasOption(parsed, "dry-run");
  options.Operands = parsed.Operands;
  options.GivenOptions = parsed.Options;
  return "";
}

}  // namespace

int RunImport(const std::vector<std::string>& arguments) {
  // The list's lines are freed before the set of the table's pairs is
  // made, and the lines' ends before the pairs: each takes the other's pages.
  KeepFreedMemoryForReuse();
  const std::vector<KnownOption> known = {{"level", true},   {"separator", true}, {"encoding", true},
                                          {"columns", true}, {"x-system", false}, {"keep-duplicates", false},
                                          {"spreadsheet", false}, {"as-written", false}, {"dry-run", false},
                                          {"reviews", true}};
  const ParsedArguments parsed =
      ReadCommandLine(arguments, {"import", kImportHelp, known, 2, "give the table FILE and the word LIST"});
  if (parsed.Ended) return parsed.ExitCode;
  ListOptions options;
  if (const std::string problem = ReadListOptions(parsed, options); !problem.empty()) {
    return ReportUsageError("import", problem);
  }
  const std::string path = TableFileName(parsed.Operands[0]);
  options.ReviewTable = path;
  const std::string& list_name = parsed.Operands[1];
  const bool from_input = list_name == "-";
  OwnedFile list_file(from_input ? -1 : FileOps.Open(list_name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!from_input && list_file.Descriptor < 0) {
    ReportError("cannot read " + list_name + ": " + DescribeError(errno));
    return kExitFileError;
  }
  const int list = from_input ? STDIN_FILENO : list_file.Descriptor;
  const std::string shown_name = from_input ? "standard input" : list_name;
  if (const std::string problem = ProblemOfList(list, from_input, list_name, path); !problem.empty()) {
    ReportError(problem);
    return kExitFileError;
  }
  return ImportInto(path, list, shown_name, options);
}
