// nelvas-table merge: git's merge driver for word tables. Two copies of a
// table drilled apart on two machines are joined pair by pair (the rules
// are in merge/pair_merge.h), so that neither side's levels and new
// pairs are lost, as they would be if git kept one side of a binary file.
#include <sys/stat.h>

#include "merge/pair_matching.h"
#include "seam/clock.h"
#include "seam/file_ops.h"
#include "table/table_lock.h"
#include "tool/command_line.h"
#include "tool/access/table_writer.h"
#include "tool/sync/conflict_report.h"
#include "tool/sync/merge_files.h"
#include "tool/tool_commands.h"
#include "tool/work_in_parts.h"

namespace {

constexpr const char* kMergeHelp =
    "Usage: nelvas-table merge [--path TABLE] BASE OURS THEIRS\n"
    "Joins the word tables OURS and THEIRS, changed apart since their common\n"
    "ancestor BASE, and writes the merged table into OURS: git's merge driver for\n"
    "tables (git config merge.nelvas.driver \"nelvas-table merge --path %P %O %A %B\").\n"
    "Pairs are known by their words, not by record numbers. A level changed on\n"
    "one side takes that side's level, changed on both sides the lower one. Pairs\n"
    "added on either side are kept, ours first, the same pair added on both once.\n"
    "A pair deleted (removed or flagged) on one side and left alone on the other\n"
    "is deleted; a word edited on one side takes the edit. A word edited on both\n"
    "sides differently, a pair deleted on one side and changed on the other, a\n"
    "word of theirs too long for our field or holding a letter that our code page\n"
    "cannot hold, and pairs beyond 65535 are conflicts: OURS keeps our side of\n"
    "each, and standard error names its record and words. Each table's words are\n"
    "read in its own code page and written in ours; a table whose code page\n"
    "cannot be told is refused.\n"
    "An empty BASE is a table without pairs. BASE and THEIRS are only read; OURS\n"
    "is written anew as delete does, and refused while a trainer has it open.\n"
    "git merges copies of the table, which no trainer holds: with --path, the\n"
    "table in the work tree that git will replace (%P), the merge is refused\n"
    "while a trainer has that table open, so that git reports a conflict and\n"
    "the running trainer keeps its table.\n"
    "Exit codes: 0 merged, 1 merged with conflicts, 3 a table that cannot be\n"
    "merged (OURS is left as it was), 4 merged, but OURS may not have reached\n"
    "the disk.\n";

// The lines that name the conflicts, made while our pairs are still there to name.
std::vector<std::string> DescribeConflicts(const MergeOutcome& outcome, const MergeTable& ours,
                                           const MergeTable& theirs, const MergeLimits& limits) {
  if (outcome.Conflicts.empty()) return {};  // nothing to name, and no record numbers to find
  const ConflictScene scene{ours.Pairs, theirs.Pairs, outcome.Pairs, MergedRecordNumbers(ours.Pairs.size(), outcome.Pairs),
                            limits.EsperantoWidth, limits.GermanWidth, ours.Layout.WordCodePage};
  std::vector<std::string> lines;
  for (const MergeConflict& conflict : outcome.Conflicts) lines.push_back(DescribeConflict(conflict, scene));
  if (!lines.empty()) {
    lines.push_back("merged with " + CountOf(static_cast<int>(lines.size()), "conflict") +
                    "; the merged table holds our side of each");
  }
  return lines;
}

// Tables that together are at least this long are read side by side.
constexpr off_t kLongTables = off_t{1} << 20;

bool AreLongTables(const ParsedArguments& parsed) {
  off_t bytes = 0;
  for (const std::string& name : parsed.Operands) {
    struct stat status {};
    if (FileOps.StatPath(TableFileName(name).c_str(), &status) == 0) bytes += status.st_size;
  }
  return bytes >= kLongTables;
}

// Reads the ancestor and their table, and opens ours for the change (locked
// as `table`) and reads it, in this order, which is the order in which a
// refusal is said. Long tables are read side by side, a table a thread
// (each thread has its own storage status), since the reading of three
// full tables is most of a merge: the ancestor and theirs are judged first,
// one after the other, so that what is wrong with them is said in order
// before any is read. Returns 0, or the exit code of the first refusal.
int ReadMergeTables(const ParsedArguments& parsed, MergeTable& base, MergeTable& theirs, WordTable& table,
                    std::string& path, MergeTable& ours) {
  const auto read = [&](size_t which) {
    if (which == 0) return ReadMergeBase(parsed.Operands[0], base);
    if (which == 1) return ReadMergeSide(parsed.Operands[2], theirs);
    return OpenOurTable(parsed.Operands[1], table, path, ours);
  };
  int refused[3] = {0, 0, 0};
  if (AreLongTables(parsed)) {
    if (const int judged = JudgeMergeSide(parsed.Operands[0], true)) return judged;
    if (const int judged = JudgeMergeSide(parsed.Operands[2], false)) return judged;
    RunParts(3, [&](size_t which) { refused[which] = read(which); });
  } else {
    for (size_t which = 0; which < 3 && (which == 0 || refused[which - 1] == 0); ++which) refused[which] = read(which);
  }
  for (const int code : refused) {
    if (code == 0) continue;
    if (table.TableFile >= 0) CloseTable(table);  // ours, opened beside a table refused, is left as it was
    return code;
  }
  return 0;
}

// Each table's words are read in its own code page and written in ours:
// a table whose code page cannot be told cannot be read, and the merge is
// refused before anything is written. Returns 0, or the exit code after
// the reason went to standard error.
int RefuseUnknownCodePages(const ParsedArguments& parsed, const MergeTable& base, const MergeTable& theirs,
                           const MergeTable& ours, const std::string& our_path) {
  const std::pair<const MergeTable*, std::string> tables[] = {
      {&base, TableFileName(parsed.Operands[0])}, {&ours, our_path}, {&theirs, TableFileName(parsed.Operands[2])}};
  for (const auto& [table, path] : tables) {
    if (TakesNewWords(table->Layout.WordCodePage)) continue;
    if (table == &base && table->Pairs.empty()) continue;  // an empty ancestor holds no words to read
    ReportError("cannot merge " + path + ": the code page of its words cannot be told, so they cannot be read "
                "(nelvas-table check " + path + " tells more)");
    return kExitFileError;
  }
  return 0;
}

// A trainer running on the work tree's table (--path) would write its
// session into a file that git is about to replace: the merge is refused,
// and git keeps the work tree as it is and reports a conflict.
int RefuseTableInUse(const ParsedArguments& parsed) {
  if (!HasOption(parsed, "path")) return 0;
  const std::string path = OptionValue(parsed, "path");
  if (!TableFileIsLocked(path.c_str())) return 0;
  ReportError("cannot merge into " + path + ": it is open in a trainer or another nelvas-table; try again once that has ended");
  return kExitFileError;
}

// Ancestors of at least twice this many pairs have both sides matched with
// them side by side: a thread costs a small part of either matching then.
constexpr size_t kPairsWorthAThread = 4096;

// The merge of the three tables' pairs. Each side is matched with the
// ancestor on a processor of its own where there are two: the matching of
// full tables is a third of the merge's work.
MergeOutcome JoinPairs(const MergeTable& base, const MergeTable& ours, const MergeTable& theirs,
                       const MergeLimits& limits) {
  PairMatch matches[2];
  const auto match = [&](size_t side) { matches[side] = MatchPairs(base.Pairs, side == 0 ? ours.Pairs : theirs.Pairs); };
  if (PartsFor(base.Pairs.size(), kPairsWorthAThread) > 1) {
    RunParts(2, match);
  } else {
    match(0);
    match(1);
  }
  return MergeMatchedPairs(base.Pairs, ours.Pairs, theirs.Pairs, matches[0], matches[1], limits);
}

}  // namespace

int RunMerge(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed =
      ReadCommandLine(arguments, {"merge", kMergeHelp, {{"path", true}}, 3, "give BASE, OURS and THEIRS"});
  if (parsed.Ended) return parsed.ExitCode;
  if (const int refused = RefuseTableInUse(parsed)) return refused;
  MergeTable base, theirs, ours;
  WordTable table{};
  std::string path;
  if (const int refused = ReadMergeTables(parsed, base, theirs, table, path, ours)) return refused;
  if (const int refused = RefuseUnknownCodePages(parsed, base, theirs, ours, path)) {
    CloseTable(table);  // ours, read and not written, is left as it was
    return refused;
  }
  ConvertMergeWords(base, ours.Layout.WordCodePage);
  ConvertMergeWords(theirs, ours.Layout.WordCodePage);
  const MergeLimits limits = LimitsOf(ours);
  const MergeOutcome outcome = JoinPairs(base, ours, theirs, limits);
  const std::vector<std::string> conflicts = DescribeConflicts(outcome, ours, theirs, limits);
  const MergedTable merged = MergedTableOf(ours, theirs, outcome.Pairs, TodaysDate());
  if (const int failed = WriteRewrittenTable(table, path, {merged.Header, merged.Runs}, "merge into")) return failed;
  for (const std::string& line : conflicts) ReportError(line);
  return conflicts.empty() ? kExitSuccess : kExitIncomplete;
}
