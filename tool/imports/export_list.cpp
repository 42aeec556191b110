// nelvas-table export: writes every pair of a table with its levels as a
// UTF-8 CSV or TSV list that import reads back.
#include <cmath>
#include <cstdio>

#include "pairs/word_pairs.h"
#include "table/record_blocks.h"
#include "table/record_count.h"
#include "text/ascii_runs.h"
#include "text/code_page_437.h"
#include "table/table_code_page.h"
#include "text/code_pages.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/formats/kvtml_writing.h"
#include "tool/lists/delimited_text.h"
#include "tool/access/field_views.h"
#include "tool/tables/check_table.h"
#include "tool/access/table_access.h"
#include "tool/access/word_table_defaults.h"
#include "tool/lists/spreadsheet_cells.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

namespace {

constexpr const char* kExportHelp =
    "Usage: nelvas-table export FILE [--tsv] [--raw] [--spreadsheet] [--kvtml]\n"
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
    "the spreadsheet shows as text; import --spreadsheet takes it off again.\n"
    "With --kvtml the pairs are written as a KVTML vocabulary, which Parley and\n"
    "KWordQuiz open: Esperanto (eo) and German (de), one entry per pair, each\n"
    "translation graded with the level of asking for it (F12 the Esperanto one,\n"
    "F21 the German one; levels 8 and 9 stay, which those programs take as 7).\n"
    "KVTML marks nothing deleted: a record marked deleted comes back unmarked.\n";

// The column names, which import knows as a header line.
constexpr const char* kColumnNames[] = {"Esperanto", "Deutsch", "D->E", "E->D"};

struct ExportStyle {
  char Delimiter;    // ',' or '\t'
  bool Raw;          // words as stored instead of with the Esperanto letters
  bool Spreadsheet;  // cells that a spreadsheet would evaluate made inert
  bool Kvtml;        // a KVTML vocabulary instead of lines
};

void AppendCell(std::string& line, std::string_view cell, const ExportStyle& style) {
  if (style.Spreadsheet) {
    AppendDelimitedField(line, InertForSpreadsheets(std::string(cell)), style.Delimiter);
  } else {
    AppendDelimitedField(line, cell, style.Delimiter);
  }
}

std::string TextOf(const WordTable& record, const char* field) {
  FieldValue value{"", 0.0, false};
  GetValue(record, field, value);  // the text without its filling blanks
  return value.Text;
}

std::string LevelOf(const WordTable& record, const char* field) {
  FieldValue value{"", 0.0, false};
  GetValue(record, field, value);
  if (std::isfinite(value.Number) && std::fabs(value.Number) < 1e9) {
    return std::to_string(RoundHalfAwayFromZero(value.Number));
  }
  return GlyphsOfBytes(GetText(record, field));
}


bool WriteLine(const std::vector<std::string>& fields, char delimiter) {
  const std::string line = JoinDelimitedFields(fields, delimiter) + "\n";
  return std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
}

// The word of field `index` in UTF-8 into `word`, read from the table's
// code page, taken where the record lies. In code page 437 it is in the
// program's form (`esperanto` and not raw) or the glyphs of its bytes:
// only the Esperanto word holds the "^c" forms and "ú" for ŭ; a German
// word such as "Perú" keeps its letters as code page 437 has them.
void WordInto(const WordTable& record, int index, const char* name, bool esperanto, std::string& word) {
  word.clear();
  std::string_view bytes;
  if (!LoadedFieldBytes(record, index, 'C', bytes)) {
    AppendStoredAsUtf8(word, record.WordCodePage, TextOf(record, name), esperanto);
    return;
  }
  AppendStoredAsUtf8(word, record.WordCodePage, WithoutFillingBlanks(bytes), esperanto);
}

// Whether a word's stored bytes go into their cell as they stand: printable
// ASCII, which is its own UTF-8 in every code page the programs know, but
// for the "^" of the Esperanto forms of code page 437, and nothing that a
// cell is quoted for (a comma or a quote within, a blank at either end, a
// "#" in front; a tab or a line end is no printable ASCII). Most words of
// a table are so: they are looked at eight bytes at a time, once, and go
// into the line without a conversion and a copy.
bool GoesAsItStands(std::string_view stored, const ExportStyle& style, CodePage page) {
  if (stored.empty() || style.Spreadsheet || page == CodePage::kUnknown) return false;
  if (stored.front() == ' ' || stored.front() == '#' || stored.back() == ' ') return false;
  const size_t plain = ascii_runs::PlainLength(
      stored,
      [](uint64_t eight) {
        using namespace ascii_runs;
        return !SomeByteBelow(eight, 0x20) && !SomeByteAbove(eight, 0x7E) && !SomeByteIs(eight, '^') &&
               !SomeByteIs(eight, '"') && !SomeByteIs(eight, ',');
      },
      [](uint8_t byte) { return byte >= 0x20 && byte <= 0x7E && byte != '^' && byte != '"' && byte != ','; });
  return plain == stored.size();
}

// The cell of the word of field `index`, appended to `out`; `word` is
// scratch space kept from record to record.
void AppendWordCell(const WordTable& record, int index, const char* name, bool esperanto, const ExportStyle& style,
                    std::string& word, std::string& out) {
  std::string_view bytes;
  if (LoadedFieldBytes(record, index, 'C', bytes)) {
    const std::string_view stored = WithoutFillingBlanks(bytes);
    if (GoesAsItStands(stored, style, record.WordCodePage)) {
      out += stored;
      return;
    }
  }
  WordInto(record, index, name, esperanto, word);
  AppendCell(out, word, style);
}

// A level field of one digit, as nearly every table holds it, is its own
// text (which no spreadsheet evaluates); anything else is read as a number.
void AppendLevel(const WordTable& record, int index, const char* name, const ExportStyle& style, std::string& line) {
  std::string_view bytes;
  if (LoadedFieldBytes(record, index, 'N', bytes) && SingleDigitLevel(bytes) >= 0) {
    line += bytes.back();
    return;
  }
  AppendCell(line, LevelOf(record, name), style);
}

// The line of one record, appended to `out`; `word` is scratch space kept
// from record to record.
void AppendRecordLine(const WordTable& record, const WordFieldIndices& fields, uint8_t flag, const ExportStyle& style,
                      std::string& word, std::string& out) {
  AppendWordCell(record, fields.Esperanto, kEsperantoField, !style.Raw, style, word, out);
  out += style.Delimiter;
  AppendWordCell(record, fields.German, kGermanField, false, style, word, out);
  out += style.Delimiter;
  AppendLevel(record, fields.LevelDE, kLevelFieldDE, style, out);
  out += style.Delimiter;
  AppendLevel(record, fields.LevelED, kLevelFieldED, style, out);
  // A deleted record gets a fifth column, which import reads back as the flag.
  if (flag == kDeletedFlag) {
    out += style.Delimiter;
    out += static_cast<char>(kDeletedFlag);
  }
  out += '\n';
}

// A level as KVTML grades it: a level field of one digit is that digit,
// anything else no grade.
int GradeOf(const WordTable& record, int index, const char* name) {
  std::string_view bytes;
  if (LoadedFieldBytes(record, index, 'N', bytes)) return SingleDigitLevel(bytes);
  const std::string level = LevelOf(record, name);
  return level.size() == 1 && level[0] >= '0' && level[0] <= '9' ? level[0] - '0' : -1;
}

// The entry of one record, appended to `out`; `esperanto` and `german` are
// scratch space kept from record to record.
void AppendRecordEntry(const WordTable& record, const WordFieldIndices& fields, long number, std::string& esperanto,
                       std::string& german, std::string& out) {
  WordInto(record, fields.Esperanto, kEsperantoField, true, esperanto);
  WordInto(record, fields.German, kGermanField, false, german);
  AppendKvtmlEntry(out, number, esperanto, german, GradeOf(record, fields.LevelDE, kLevelFieldDE),
                   GradeOf(record, fields.LevelED, kLevelFieldED));
}

// The name of the table without its folders, the vocabulary's title.
std::string_view TitleOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Writes the header line and every record that the file holds; false when
// standard output or the table fails.
bool WriteRecords(ReadOnlyTable& table, const ExportStyle& style, std::string& failure) {
  std::string head;
  if (style.Kvtml) AppendKvtmlHead(head, TitleOf(table.Path));
  if (style.Kvtml ? std::fwrite(head.data(), 1, head.size(), stdout) != head.size()
                  : !WriteLine({std::begin(kColumnNames), std::end(kColumnNames)}, style.Delimiter)) {
    ReportOutputFailure();
    return false;
  }
  WordTable record;
  OpenReadingHandle(table, record);
  const WordFieldIndices fields = FindWordFields(record);
  bool written = true;
  int32_t failed = 0;
  // The lines go out in large writes from one buffer.
  constexpr size_t kWriteBytes = 64 * 1024;
  std::string out, word, german;
  long entries = 0;
  out.reserve(kWriteBytes + 1024);
  auto write_out = [&] {
    written = written && std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    out.clear();
  };
  const bool read = ForEachRecordInBlocks(record, RecordsInFile(table.Layout), failed, [&](int32_t, uint8_t flag) {
    if (!written) return;
    if (style.Kvtml) {
      AppendRecordEntry(record, fields, entries++, word, german, out);
    } else {
      AppendRecordLine(record, fields, flag, style, word, out);
    }
    if (out.size() >= kWriteBytes) write_out();
  }) == 0;
  if (style.Kvtml && read) AppendKvtmlTail(out);
  write_out();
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

// Why the records of `table` cannot all be written, when its header counts
// fewer than the file holds (a writer that ended before it counted them):
// the list would then lack the records beyond the count, and an export
// taken as a backup would lose them for good. Empty when none is beyond.
// The records present are those the one judgement of the layout counted.
std::string WhyRecordsAreUncounted(const ReadOnlyTable& table, const LayoutJudgement& layout) {
  const int32_t present = layout.RecordsPresent;
  if (present <= table.Layout.RecordCount) return "";
  const std::string shown = "\"" + table.Path + "\"";
  if (present > kMaxWordRecords) {
    return DescribeCountBeyond(table.Layout.RecordCount, kMaxWordRecords) + "; nelvas-table check " + shown +
           " tells more";
  }
  return DescribeCountDisagreement(table.Layout.RecordCount, present) +
         ", and a list of the counted ones would lose the others; nelvas-table repair " + shown +
         " sets the count to the records the file holds";
}

}  // namespace

int RunExport(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed =
      ReadCommandLine(arguments, {"export", kExportHelp,
                                  {{"tsv", false}, {"raw", false}, {"spreadsheet", false}, {"kvtml", false}}, 1,
                                  "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  const ExportStyle style{HasOption(parsed, "tsv") ? '\t' : ',', HasOption(parsed, "raw"),
                          HasOption(parsed, "spreadsheet"), HasOption(parsed, "kvtml")};
  if (style.Kvtml && (style.Raw || style.Spreadsheet || style.Delimiter == '\t')) {
    return ReportUsageError("export", "--kvtml writes a vocabulary: --tsv, --raw and --spreadsheet shape lists");
  }
  ReadOnlyTable table;
  LayoutJudgement layout;
  CodePageJudgement code_page;
  if (const int refused =
          OpenTableForLooking(parsed.Operands[0], "export", LookRefuses::kUnreadable, table, layout, code_page)) {
    return refused;
  }
  if (const std::string why = WhyRecordsAreUncounted(table, layout); !why.empty()) {
    CloseReadOnlyTable(table);
    ReportError("cannot export " + table.Path + ": " + why + "; nothing was written");
    return kExitFileError;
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
