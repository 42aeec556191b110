// nelvas-table pairs: a table as text, one line per pair, so that git's
// diff driver (diff.nelvas.textconv) shows which pairs and levels changed.
//
// The lines carry no record number and no header: a pair removed or added
// then changes its own line and no other, and the date that every change
// writes into the header does not show as a change of its own.
//
// git runs it for both sides of every diff of a table, so it walks the
// table as export does: a block of records at a time, each word taken
// where it lies in the record, the lines gathered into large writes.
#include <cstdio>

#include "pairs/word_pairs.h"
#include "table/record_blocks.h"
#include "text/code_pages.h"
#include "tool/command_line.h"
#include "tool/standard_output.h"
#include "tool/access/field_views.h"
#include "tool/access/table_access.h"
#include "tool/tool_commands.h"
#include "tool/workbench/pair_text.h"

namespace {

constexpr const char* kPairsHelp =
    "Usage: nelvas-table pairs FILE\n"
    "Writes every pair of the word table FILE to standard output, one line per\n"
    "record in table order: the Esperanto word (with its Esperanto letters), \" = \",\n"
    "the German word, and the levels German to Esperanto (D->E) and Esperanto to\n"
    "German (E->D), \"-\" for a field that holds none; \"deleted\" ends the line of\n"
    "a record flagged deleted. Without record numbers, so that git diff, with\n"
    "git config diff.nelvas.textconv \"nelvas-table pairs\", shows each changed\n"
    "pair as one line. FILE is only read.\n";

constexpr size_t kWriteBytes = 64 * 1024;  // the lines go out in writes of about this size

// The word of field `index` of the loaded record in UTF-8, appended to
// `line`, read in the table's code page: the Esperanto one with its
// letters. A field of another type is read by name, as GetValue reads it.
void AppendWord(const WordTable& record, int index, const char* name, bool esperanto, std::string& line) {
  std::string_view bytes;
  if (!LoadedFieldBytes(record, index, 'C', bytes)) {
    FieldValue value{"", 0.0, false};
    GetValue(record, name, value);
    line += esperanto ? EsperantoForShow(record.WordCodePage, value.Text) : GermanForShow(record.WordCodePage, value.Text);
    return;
  }
  AppendStoredAsUtf8(line, record.WordCodePage, WithoutFillingBlanks(bytes), esperanto);
}

// A level of one digit, as nearly every table holds it, is its own text;
// anything else is read as the trainer reads it ("-" for none).
void AppendLevel(const WordTable& record, int index, const char* name, std::string& line) {
  std::string_view bytes;
  if (LoadedFieldBytes(record, index, 'N', bytes) && SingleDigitLevel(bytes) >= 0) {
    line += bytes.back();
    return;
  }
  line += LevelForShow(ReadLevelOf(record, name));
}

void AppendPairLine(const WordTable& record, const WordFieldIndices& fields, uint8_t flag, std::string& out) {
  AppendWord(record, fields.Esperanto, kEsperantoField, true, out);
  out += " = ";
  AppendWord(record, fields.German, kGermanField, false, out);
  out += "  D->E ";
  AppendLevel(record, fields.LevelDE, kLevelFieldDE, out);
  out += "  E->D ";
  AppendLevel(record, fields.LevelED, kLevelFieldED, out);
  if (flag == kDeletedFlag) out += "  deleted";
  out += '\n';
}

}  // namespace

int RunPairs(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(arguments, {"pairs", kPairsHelp, {}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  if (const int refused = RefuseOutputOnto(TableFileName(parsed.Operands[0]), "the table")) return refused;
  std::string path, out;
  out.reserve(kWriteBytes + 1024);
  bool written = true;
  auto write_out = [&] {
    written = written && std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    out.clear();
  };
  const int refused = WalkTableBlocksForLooking(
      parsed.Operands[0], "show the pairs of", path, [&](WordTable& record, const RecordBlock& block) {
        const WordFieldIndices fields = FindWordFields(record);
        for (int32_t k = block.First; k < block.First + block.Count && written; ++k) {
          LoadBlockRecord(record, block, k);
          AppendPairLine(record, fields, BlockRecordFlag(block, k), out);
          if (out.size() >= kWriteBytes) write_out();
        }
      });
  write_out();
  if (!written || std::fflush(stdout) != 0) {
    ReportOutputFailure();
    return kExitFileError;
  }
  return refused;
}
