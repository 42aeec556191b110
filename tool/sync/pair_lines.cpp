// nelvas-table pairs: a table as text, one line per pair, so that git's
// diff driver (diff.nelvas.textconv) shows which pairs and levels changed.
//
// The lines carry no record number and no header: a pair removed or added
// then changes its own line and no other, and the date that every change
// writes into the header does not show as a change of its own.
#include <cstdio>

#include "tool/command_line.h"
#include "tool/standard_output.h"
#include "tool/workbench/pair_text.h"
#include "tool/tables/table_access.h"
#include "pairs/word_pairs.h"
#include "tool/tool_commands.h"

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

void BuildPairLine(TableImage& image, int32_t k, std::string& line) {
  LoadImageRecord(image, k);
  line = EsperantoForShow(image.Fields.WordCodePage, StoredWord(image, kEsperantoField));
  line += " = ";
  line += GermanForShow(image.Fields.WordCodePage, StoredWord(image, kGermanField));
  line += "  D->E ";
  line += LevelForShow(StoredLevel(image, kLevelFieldDE));
  line += "  E->D ";
  line += LevelForShow(StoredLevel(image, kLevelFieldED));
  if (IsDeletedRecord(image, k)) line += "  deleted";
  line += '\n';
}

}  // namespace

int RunPairs(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(arguments, {"pairs", kPairsHelp, {}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  if (const int refused = RefuseOutputOnto(TableFileName(parsed.Operands[0]), "the table")) return refused;
  TableImage image{};
  if (const int refused = ReadTableForLooking(parsed.Operands[0], "show the pairs of", image)) return refused;
  std::string line;
  bool written = true;
  for (int32_t k = 1; k <= image.RecordCount && written; ++k) {
    BuildPairLine(image, k, line);
    written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
  }
  if (!written || std::fflush(stdout) != 0) {
    ReportOutputFailure();
    return kExitFileError;
  }
  return kExitSuccess;
}
