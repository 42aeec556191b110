// nelvas-table export: writes every pair of a table with its levels as a
// UTF-8 CSV or TSV list that import reads back.
#include <cmath>
#include <cstdio>

#include "table/record_blocks.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/lists/delimited_text.h"
#include "tool/tables/check_table.h"
#include "tool/tables/word_table_defaults.h"
#include "tool/lists/spreadsheet_cells.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

namespace {

constexpr const char* kExportHelp =
    "Usage: nelvas-table export FILE [--tsv] [--raw] [--spreadsheet]\n"
    "Writes every pair of the word table FILE to standard output as UTF-8 CSV\n"
    "(with --tsv: separated by tabs): a header line, then per record the\n"
    "Esperanto word, the German word, the level German to Esperanto (F12) and\n"
    "the level Esperanto to German (F21), and \"*\" in a fifth column for a record\n"
    "marked deleted. In the Esperanto word \"^c\" and the like become the Esperanto\n"
    "letters, \"\xC3\xBA\" becomes \xC5\xAD; with --raw the words are written as stored, each\n"
    "byte as its code page 437 character, as the German word always is. FILE is\n"
    "only read.\n"
    "import reads the list back: export, then import into a new table, gives the\n"
    "same words and levels.\n"
    "The words are written as they are: a spreadsheet that opens the list takes a\n"
    "word beginning with = + - or @ for a formula and may run it. With\n"
    "--spreadsheet such a cell, and one beginning with ', gets a ' before it, which\n"
    "the spreadsheet shows as text; import --spreadsheet takes it off again.\n";

// The column names, which import knows as a header line.
constexpr const char* kColumnNames[] = {"Esperanto", "Deutsch", "D->E", "E->D"};

struct ExportStyle {
  char Delimiter;    // ',' or '\t'
  bool Raw;          // words as stored instead of with the Esperanto letters
  bool Spreadsheet;  // cells that a spreadsheet would evaluate made inert
};

void AppendCell(std::string& line, const std::string& cell, const ExportStyle& style) {
  AppendDelimitedField(line, style.Spreadsheet ? InertForSpreadsheets(cell) : cell, style.Delimiter);
}

std::string TextOf(const WordTable& record, const char* field) {
  FieldValue value{"", 0.0, false};
  GetValue(record, field, value);  // the text without its filling blanks
  return value.Text;
}

// Only the Esperanto word holds the "^c" forms and "ú" for ŭ; a German word
// such as "Perú" keeps its letters as code page 437 has them.
std::string EsperantoOf(const WordTable& record, const ExportStyle& style) {
  const std::string text = TextOf(record, kEsperantoField);
  return style.Raw ? GlyphsOfBytes(text) : FromProgramText(text);
}

std::string GermanOf(const WordTable& record) { return GlyphsOfBytes(TextOf(record, kGermanField)); }

std::string LevelOf(const WordTable& record, const char* field) {
  FieldValue value{"", 0.0, false};
  GetValue(record, field, value);
  if (std::isfinite(value.Number) && std::fabs(value.Number) < 1e9) {
    return std::to_string(static_cast<long>(std::lround(value.Number)));
  }
  return GlyphsOfBytes(GetText(record, field));
}


bool WriteLine(const std::vector<std::string>& fields, char delimiter) {
  const std::string line = JoinDelimitedFields(fields, delimiter) + "\n";
  return std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
}

// The line of one record, built into `line`, which keeps its buffer from
// record to record.
void BuildRecordLine(const WordTable& record, uint8_t flag, const ExportStyle& style, std::string& line) {
  line.clear();
  AppendCell(line, EsperantoOf(record, style), style);
  line += style.Delimiter;
  AppendCell(line, GermanOf(record), style);
  line += style.Delimiter;
  AppendCell(line, LevelOf(record, kLevelFieldDE), style);
  line += style.Delimiter;
  AppendCell(line, LevelOf(record, kLevelFieldED), style);
  // A deleted record gets a fifth column, which import reads back as the flag.
  if (flag == kDeletedFlag) {
    line += style.Delimiter;
    line += static_cast<char>(kDeletedFlag);
  }
  line += '\n';
}

// Writes the header line and every record that the file holds; false when
// standard output or the table fails.
bool WriteRecords(ReadOnlyTable& table, const ExportStyle& style, std::string& failure) {
  if (!WriteLine({std::begin(kColumnNames), std::end(kColumnNames)}, style.Delimiter)) {
    ReportOutputFailure();
    return false;
  }
  WordTable record;
  OpenReadingHandle(table, record);
  bool written = true;
  int32_t failed = 0;
  std::string line;
  const bool read = ForEachRecordInBlocks(record, RecordsInFile(table.Layout), failed, [&](int32_t, uint8_t flag) {
    if (!written) return;
    BuildRecordLine(record, flag, style, line);
    written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
  });
  if (!written) {
    ReportOutputFailure();
    return false;
  }
  if (!read) {
    failure = "cannot read record " + std::to_string(failed) + " of " + table.Path;
    return false;
  }
  if (std::fflush(stdout) == 0) return true;
  ReportOutputFailure();
  return false;
}

}  // namespace

int RunExport(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed =
      ReadCommandLine(arguments, {"export", kExportHelp, {{"tsv", false}, {"raw", false}, {"spreadsheet", false}}, 1,
                                  "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  const ExportStyle style{HasOption(parsed, "tsv") ? '\t' : ',', HasOption(parsed, "raw"),
                          HasOption(parsed, "spreadsheet")};
  if (const int refused = RefuseOutputOnto(TableFileName(parsed.Operands[0]), "the table")) return refused;
  ReadOnlyTable table;
  if (!OpenReadOnlyTable(table, parsed.Operands[0])) {
    ReportError("cannot read " + table.Path + ": " + DescribeTableStatus(table.Error));
    return kExitFileError;
  }
  const std::vector<TableProblem> problems = FindLayoutProblems(table);
  if (HasProblemOf(problems, ProblemKind::kUnreadable)) {
    CloseReadOnlyTable(table);
    return RefuseUnreadableTable(table.Path, "export", problems);
  }
  std::string failure;
  const bool written = WriteRecords(table, style, failure);
  CloseReadOnlyTable(table);
  if (!written) {
    if (!failure.empty()) ReportError(failure);
    return kExitFileError;
  }
  if (RecordsInFile(table.Layout) < table.Layout.RecordCount) {
    ReportError("the header of " + table.Path + " counts " + std::to_string(table.Layout.RecordCount) +
                " records, but the file holds only " + std::to_string(RecordsInFile(table.Layout)) +
                "; those were written");
    return kExitIncomplete;
  }
  return kExitSuccess;
}
