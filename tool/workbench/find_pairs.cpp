// nelvas-table find: the pairs whose word holds a text, compared as the
// trainer's look-up compares (a to z and the umlauts without regard to case).
#include <cstdio>

#include "text/code_pages.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/access/table_access.h"
#include "tool/access/word_table_defaults.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"
#include "tool/workbench/pair_text.h"

namespace {

constexpr const char* kFindHelp =
    "Usage: nelvas-table find FILE TEXT [--eo|--de]\n"
    "Lists the pairs of the word table FILE whose Esperanto or German word\n"
    "(with --eo the Esperanto word alone, with --de the German word alone)\n"
    "holds TEXT, compared as the trainer's look-up compares: a to z and the\n"
    "umlauts \xC3\xA4 \xC3\xB6 \xC3\xBC without regard to case. TEXT is UTF-8; Esperanto letters may\n"
    "also be typed as the trainer stores them (\"^cevalo\"). One line per pair,\n"
    "separated by tabs: the record number, the Esperanto word, the German word,\n"
    "the level D->E and the level E->D. FILE is only read, also while a\n"
    "trainer drills it. Exit code 1 when no pair holds TEXT, as grep has it.\n";

// Which words of a pair are searched.
struct FindScope {
  bool Esperanto;  // the word in F1
  bool German;     // the word in F2
};

// The word is compared in the program's form, whatever the table's code
// page, as the trainer's look-up compares it.
bool WordHolds(const TableImage& image, const char* field, const std::string& term, std::string& folded) {
  FoldCaseInto(StoredAsProgramForm(image.Handle.WordCodePage, StoredWord(image, field)), folded);
  return folded.find(term) != std::string::npos;
}

int PrintMatches(TableImage& image, const std::string& term, const FindScope& scope) {
  std::string folded;
  std::string out;
  int found = 0;
  for (int32_t k = 1; k <= image.RecordCount; ++k) {
    LoadImageRecord(image, k);
    // A pair whose two words both hold the term is still listed and counted once.
    if ((scope.Esperanto && WordHolds(image, kEsperantoField, term, folded)) ||
        (scope.German && WordHolds(image, kGermanField, term, folded))) {
      out += PairLine(image, k);
      ++found;
    }
  }
  // Written by its length, so a zero byte in a line would not cut the output short.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return found;
}

}  // namespace

int RunFind(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed =
      ReadCommandLine(arguments, {"find", kFindHelp, {{"eo", false}, {"de", false}}, 2, "give FILE and TEXT"});
  if (parsed.Ended) return parsed.ExitCode;
  const bool only_eo = HasOption(parsed, "eo"), only_de = HasOption(parsed, "de");
  if (only_eo && only_de) return ReportUsageError("find", "give --eo or --de, not both");
  // The search compares stored bytes, so TEXT is first brought into the table's form; a text
  // without one is refused before the file is read.
  const ProgramText text = ToProgramText(parsed.Operands[1]);
  if (!text.Fits) return ReportUsageError("find", "TEXT cannot be stored in a table: " + text.Problem);
  // An empty term is found at position 0 of every word and would list the whole table.
  if (text.Bytes.empty()) return ReportUsageError("find", "give a TEXT to look for");
  TableImage image{};
  if (const int refused = ReadTableForLooking(parsed.Operands[0], "search", image)) return refused;
  // Each option switches the other language off: --eo gives {true, false}, --de gives {false,
  // true}, neither gives {true, true}.
  const int found = PrintMatches(image, FoldCase(text.Bytes), FindScope{!only_de, !only_eo});
  // Standard output is buffered, so a failed write may show only at this flush, which therefore
  // comes before the exit code is chosen.
  if (std::fflush(stdout) != 0) {
    ReportOutputFailure();
    return kExitFileError;
  }
  // As grep: no match is exit 1, so that a script can tell.
  if (found > 0) return kExitSuccess;
  ReportError("no pair holds \"" + PrintableUtf8(parsed.Operands[1]) + "\"");
  return kExitIncomplete;
}
