// nelvas-table import: appends the pairs of a UTF-8 CSV or TSV list to a
// word table.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "tool/check_table.h"
#include "tool/command_line.h"
#include "tool/delimited_text.h"
#include "tool/import_line.h"
#include "tool/import_list.h"
#include "table/word_table.h"
#include "tool/table_layout.h"
#include "tool/table_reader.h"
#include "tool/table_writer.h"
#include "tool/tool_commands.h"

namespace {

// The hex escapes are the UTF-8 bytes of ŭ and ú. A hex escape takes in every hex digit that
// follows it, so text placed right after one must not begin with a digit or a letter from a to f.
// The exit codes named here are those ImportInto and RunImport return.
constexpr const char* kImportHelp =
    "Usage: nelvas-table import FILE LIST [--level N]\n"
    "Appends the word pairs of LIST, a UTF-8 CSV or TSV file (- reads standard\n"
    "input), to the word table FILE. Each line holds the Esperanto word, then the\n"
    "German word, and optionally the levels German to Esperanto and Esperanto to\n"
    "German, as export writes them. Fields may be quoted as spreadsheets quote\n"
    "them; a first line naming the columns (Esperanto, Deutsch) is skipped.\n"
    "The Esperanto letters with circumflex are stored as \"^c\" and so on, \xC5\xAD as \"\xC3\xBA\".\n"
    "A line that does not fit (a word too long for its field, a character that\n"
    "code page 437 cannot hold, a malformed line) is reported with its number and\n"
    "not stored; the other lines are stored.\n"
    "  --level N   the level of both directions for pairs without levels (default 1)\n"
    "Exit code 0 when every line was stored, 1 when some were not, 2 for a wrong\n"
    "command line, 3 when a file cannot be used.\n";

// The help text names this default too, so the two change together.
constexpr int kDefaultStartLevel = 1;

// Fills a word with spaces to the full width of its field: "hundo" in a field of 8 gets three. The
// word must not be longer than `width`, because the unsigned subtraction would wrap round to a
// huge count.
std::string Padded(const std::string& word, int width) {
  return word + std::string(static_cast<size_t>(width) - word.size(), ' ');
}

// Appends one pair; false after a failed write, with the record taken back.
bool StorePair(WordTable& table, const ImportedPair& pair, const WordWidths& widths) {
  const int32_t before = table.RecordCount;
  AppendRecord(table);
  // Each step runs only while TableStatus is 0, so the first failure skips the rest and its code
  // is still there below.
  if (TableStatus == 0) PutText(table, kEsperantoField, Padded(pair.Esperanto, widths.Esperanto));
  if (TableStatus == 0) PutText(table, kGermanField, Padded(pair.German, widths.German));
  if (TableStatus == 0) PutValue(table, kLevelFieldDE, FieldValue{"", double(pair.LevelDE), false});
  if (TableStatus == 0) PutValue(table, kLevelFieldED, FieldValue{"", double(pair.LevelED), false});
  if (TableStatus == 0) return true;
  // Kept aside and put back after sealing, so that the caller reports the failed write whatever
  // SealTable does to TableStatus.
  const int16_t failure = TableStatus;
  // The count in memory has to go back as well as the one in the file: ImportInto closes the table
  // after a failure too, and closing writes the header's count from it.
  table.RecordCount = before;
  SealTable(table.TableFile, static_cast<uint16_t>(table.DataStart - 1), table.RecordLength, before);
  TableStatus = failure;
  return false;
}

// The table must be a sound word table before anything is appended to it.
bool CheckTableForImport(const std::string& path) {
  ReadOnlyTable table;
  if (!OpenReadOnlyTable(table, path)) {
    ReportError("cannot read " + table.Path + ": " + DescribeError(table.Error));
    return false;
  }
  const std::vector<TableProblem> problems = FindLayoutProblems(table);
  // Closed before either outcome is handled, so ImportInto never opens the table for appending
  // while this reader still has it open.
  CloseReadOnlyTable(table);
  if (problems.empty()) return true;
  ReportError("nothing imported: " + table.Path + " is not a sound word table:");
  for (const TableProblem& problem : problems) std::fprintf(stderr, "  %s\n", problem.Text.c_str());
  std::fprintf(stderr, "\"nelvas-table check %s\" tells more.\n", table.Path.c_str());
  return false;
}

// Runs the import for a list file and for standard input alike. A failure outranks rejected lines
// in the exit code; an empty list stores nothing and still counts as success.
int ImportInto(const std::string& path, std::istream& list, const std::string& list_name, int start_level) {
  if (!CheckTableForImport(path)) return kExitFileError;
  WordTable table;
  OpenTable(table, path);
  if (TableStatus != 0) {
    ReportError("cannot open " + path + ": " + DescribeTableStatus(TableStatus));
    CloseTable(table);
    return kExitFileError;
  }
  ImportTally tally;
  // Failures come back in the tally and not as a result, so the table is closed and the counts are
  // printed on every path from here.
  ImportWordList(list, list_name, table, start_level, std::cerr, tally);
  CloseTable(table);  // brings the header's record count and date up to date
  // An earlier failure is kept, being the first cause; the status after closing is reported only
  // when there was none.
  if (tally.Failure.empty() && TableStatus != 0) tally.Failure = "closing failed: " + DescribeTableStatus(TableStatus);
  std::printf("%s: %d pairs stored, %d lines not stored\n", path.c_str(), tally.Stored, tally.Rejected);
  if (!tally.Failure.empty()) {
    ReportError(path + ": " + tally.Failure + "; the table keeps the " + std::to_string(tally.Stored) +
                " pairs stored before");
    return kExitFileError;
  }
  return tally.Rejected > 0 ? kExitIncomplete : kExitSuccess;
}

// Why the list file cannot serve, or empty when it can.
std::string ProblemOfList(const std::string& list_name, const std::string& table_path) {
  struct stat list_status {};
  if (::stat(list_name.c_str(), &list_status) != 0) return "";  // opening it tells why
  // Opening a directory for reading can succeed on Linux and fail only at the first read, so it is
  // refused here, before the table is touched.
  if (S_ISDIR(list_status.st_mode)) return "cannot read " + list_name + ": " + DescribeError(EISDIR);
  // A list name forgotten (or completed to the table's own name) would read
  // the table's bytes as lines while appending to it.
  struct stat table_status {};
  // Device and inode together identify a file, so a link or another spelling of the path is
  // recognised too. A table that cannot be examined passes here and is reported by
  // CheckTableForImport.
  if (::stat(table_path.c_str(), &table_status) == 0 && list_status.st_ino == table_status.st_ino &&
      list_status.st_dev == table_status.st_dev) {
    return "nothing imported: the LIST " + list_name + " is the table itself";
  }
  return "";
}

}  // namespace

// The table must be open and have both word fields, since the index from FindField is used as it
// comes. ReadImportLine judges words by the same widths that StorePair pads them to.
void ImportWordList(std::istream& list, const std::string& list_name, WordTable& table, int start_level,
                    std::ostream& reports, ImportTally& tally) {
  const WordWidths widths{table.Fields[FindField(table, kEsperantoField)].Length,
                          table.Fields[FindField(table, kGermanField)].Length};
  std::string line;
  // 0 means that no line with content has been seen yet.
  char delimiter = 0;
  // Blank and header lines are counted as well, so a reported number is the line's place in the
  // list.
  for (int number = 1; std::getline(list, line); ++number) {
    std::string_view text = line;
    if (number == 1) text = WithoutByteOrderMark(text);
    if (delimiter == 0) {
      if (text.find_first_not_of(" \t\r") == std::string_view::npos) continue;
      delimiter = DetectDelimiter(text);
      if (IsHeaderLine(text, delimiter)) continue;
    }
    const ImportedPair pair = ReadImportLine(text, delimiter, widths, start_level);
    if (pair.Verdict == ImportVerdict::kRejected) {
      reports << list_name << ':' << number << ": " << pair.Problem << "; not stored\n";
      ++tally.Rejected;
    } else if (pair.Verdict == ImportVerdict::kPair) {
      if (!StorePair(table, pair, widths)) {
        tally.Failure = "writing line " + std::to_string(number) + " failed: " + DescribeTableStatus(TableStatus);
        return;
      }
      ++tally.Stored;
    }
  }
  // getline stops in the same way at the end of the list and at a read error; only bad() tells
  // them apart.
  if (list.bad()) tally.Failure = "cannot read " + list_name + " to its end";
}

int RunImport(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ParseArguments(arguments, {{"level", true}});
  if (parsed.Help) {
    std::fputs(kImportHelp, stdout);
    return kExitSuccess;
  }
  if (!parsed.Error.empty()) return ReportUsageError("import", parsed.Error);
  if (parsed.Operands.size() != 2) return ReportUsageError("import", "give the table FILE and the word LIST");
  int start_level = kDefaultStartLevel;
  // One digit is the whole range: "--level 3" gives 3, "--level 10" is a usage error.
  if (HasOption(parsed, "level") && !ReadWholeNumber(OptionValue(parsed, "level"), 0, 9, start_level)) {
    return ReportUsageError("import", "the level must be a digit from 0 to 9");
  }
  const std::string path = TableFileName(parsed.Operands[0]);
  const std::string& list_name = parsed.Operands[1];
  // Taken before ProblemOfList, which would look for a file named "-".
  if (list_name == "-") return ImportInto(path, std::cin, "standard input", start_level);
  if (const std::string problem = ProblemOfList(list_name, path); !problem.empty()) {
    ReportError(problem);
    return kExitFileError;
  }
  std::ifstream list(list_name, std::ios::binary);
  if (!list.is_open()) {
    ReportError("cannot read " + list_name + ": " + DescribeError(errno));
    return kExitFileError;
  }
  return ImportInto(path, list, list_name, start_level);
}
