// nelvas-table stats: the level table of the trainer's main menu as bars,
// with the pairs that want attention.
#include <cstdio>

#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/reports/level_bars.h"
#include "tool/access/table_access.h"
#include "tool/standard_output.h"
#include "tool/tool_commands.h"

namespace {

constexpr int kBarWidth = 25;

constexpr const char* kStatsHelp =
    "Usage: nelvas-table stats FILE\n"
    "Shows the words per level of the word table FILE in both directions, as\n"
    "the trainer's main menu counts them, drawn as bars, with the totals, the\n"
    "words on level 0 (not yet taken up) and the blank, duplicate and deleted\n"
    "pairs. FILE is only read, also while a trainer drills it.\n";

}  // namespace

// The command line, the counting and the writing can each end the command with an exit code of
// their own, and nothing reaches standard output until the counting has succeeded, so a refused
// table leaves no half-drawn report behind.
int RunStats(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(arguments, {"stats", kStatsHelp, {}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  PairCounts counts;
  std::string path;
  // A non-zero result is the exit code itself and is passed on unchanged; path is filled by this
  // call and is the name drawn below.
  if (const int refused = CountPairsOfTable(parsed.Operands[0], "count", path, counts)) return refused;
  const std::string text = DrawLevelBars(PrintableUtf8(path), counts, kBarWidth);
  // WriteStandardOutput has already told standard error of a failure, so only the exit code is
  // left to set.
  return WriteStandardOutput(text) ? kExitSuccess : kExitFileError;
}
