// nelvas-table delete and pack: records removed for good, the order of the
// others kept. The trainer reads a record flagged deleted like any other,
// so only a table without the record has it gone.
#include "tool/workbench/remove_records.h"

#include <cstdio>

#include "seam/clock.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/standard_output.h"
#include "tool/access/table_access.h"
#include "tool/tool_commands.h"
#include "tool/workbench/pair_text.h"
#include "tool/access/table_writer.h"

namespace {

constexpr const char* kDeleteHelp =
    "Usage: nelvas-table delete FILE RECORD... [--dry-run]\n"
    "Removes the records with the numbers RECORD (from 1, as find shows them)\n"
    "from the word table FILE for good, and prints each removed pair. The other\n"
    "records keep their order; those after a removed one move up and get\n"
    "smaller numbers, so the same command run again removes other pairs. With\n"
    "--dry-run it prints the pairs it would remove and changes nothing. The\n"
    "table is written anew beside the old one and then put in its place, so an\n"
    "interrupted delete leaves the old table or the new one; owner and\n"
    "permissions stay. Refused while a trainer or another nelvas-table has the\n"
    "table open.\n";

constexpr const char* kPackHelp =
    "Usage: nelvas-table pack FILE\n"
    "Removes the records flagged deleted (\"*\", as other programs mark them) from\n"
    "the word table FILE; the trainer would still ask them. Written anew as\n"
    "delete does. Refused while a trainer or another nelvas-table has the table open.\n";

// A `keep` vector has one entry for each record of the table as it was read, record k at index k -
// 1; false means the record goes.
int CountRemoved(const std::vector<bool>& keep) {
  int removed = 0;
  for (const bool kept : keep) removed += kept ? 0 : 1;
  return removed;
}

// Names every pair removed (or, on a dry run, that would be), then the counts.
std::string ListOfRemoved(TableImage& image, const std::vector<bool>& keep, bool dry_run = false) {
  std::string list;
  for (int32_t k = 1; k <= image.RecordCount; ++k) {
    if (keep[size_t(k - 1)]) continue;
    // PairLine prints whichever record is loaded, so the load has to come first. The numbers shown
    // are those from before the removal, the ones the user typed.
    LoadImageRecord(image, k);
    list += (dry_run ? "would remove\t" : "removed\t") + PairLine(image, k);
  }
  // With five records and the entries for 2 and 4 false, the last line reads "2 removed, 3 left".
  const int removed = CountRemoved(keep);
  list += std::to_string(removed) + (dry_run ? " would be removed, " : " removed, ") +
          std::to_string(image.RecordCount - removed) + " left\n";
  return list;
}

// Record numbers from the operands; false (with `problem`) for one that is
// no number or names no record.
bool ReadRecordNumbers(const std::vector<std::string>& operands, int32_t record_count, std::vector<bool>& keep,
                       std::string& problem) {
  // Everything is kept until an operand clears its entry, so the order in which the numbers are
  // given does not matter.
  keep.assign(size_t(record_count), true);
  // Operand 0 is FILE; the record numbers start at 1.
  for (size_t i = 1; i < operands.size(); ++i) {
    int k = 0;
    // The bounds also protect the index below: a number accepted here lies in 1 to `record_count`,
    // so k - 1 falls inside `keep`.
    if (!ReadWholeNumber(operands[i], 1, record_count, k)) {
      problem = "\"" + operands[i] + "\" is no record of the table (it has " + CountOf(record_count, "record") + ")";
      return false;
    }
    // A number given twice clears the same entry again and counts as one removal. All numbers
    // refer to the table as read: "2 3" removes the old records 2 and 3, although 3 would have
    // moved up to 2 once 2 was gone.
    keep[size_t(k - 1)] = false;
  }
  return true;
}

}  // namespace

// Since `table` is closed in here whatever the outcome, callers must not close it again. `image`
// and `keep` are only read, which lets callers list the removed pairs afterwards.
int WriteTableKeeping(WordTable& table, const TableImage& image, const std::vector<bool>& keep, const char* verb) {
  return WriteRewrittenTable(table, image.Path, TableKeeping(image, keep, TodaysDate()), verb);
}

namespace {

// delete --dry-run: the same table read and the same numbers taken, nothing written.
int PlanDelete(const ParsedArguments& parsed) {
  // Only an image is read and no WordTable is opened, so the early returns have nothing to close.
  TableImage image{};
  if (const int refused = ReadTableForLooking(parsed.Operands[0], "delete from", image)) return refused;
  std::vector<bool> keep;
  std::string problem;
  // One bad number refuses the whole command before any pair is listed, as in the real delete.
  if (!ReadRecordNumbers(parsed.Operands, image.RecordCount, keep, problem)) return ReportUsageError("delete", problem);
  std::fputs(ListOfRemoved(image, keep, true).c_str(), stdout);
  return kExitSuccess;
}

}  // namespace

int RunDelete(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(
      arguments, {"delete", kDeleteHelp, {{"dry-run", false}}, 2, "give FILE and at least one RECORD", true});
  if (parsed.Ended) return parsed.ExitCode;
  // Branches off before OpenTableForChange, so a dry run never opens the table for a change.
  if (HasOption(parsed, "dry-run")) return PlanDelete(parsed);
  WordTable table{};
  TableImage image{};
  if (const int refused = OpenTableForChange(parsed.Operands[0], "delete from", table, image)) return refused;
  std::vector<bool> keep;
  std::string problem;
  // The numbers can be checked only once the table is open, because the upper bound is its record
  // count; a refusal therefore has to close it.
  if (!ReadRecordNumbers(parsed.Operands, image.RecordCount, keep, problem)) {
    CloseTable(table);
    return ReportUsageError("delete", problem);
  }
  const int exit_code = WriteTableKeeping(table, image, keep, "delete from");
  // The list comes after the write, so it names pairs as removed only once they are. ChangeWasMade
  // is asked instead of comparing with success, since a replaced table whose directory could not
  // be synced also returns a code of its own. The old image still holds the removed pairs.
  if (ChangeWasMade(exit_code)) ShowRecordOfAChange(ListOfRemoved(image, keep));
  return exit_code;
}

int RunPack(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ReadCommandLine(arguments, {"pack", kPackHelp, {}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  WordTable table{};
  TableImage image{};
  if (const int refused = OpenTableForChange(parsed.Operands[0], "pack", table, image)) return refused;
  std::vector<bool> keep(size_t(image.RecordCount), true);
  // The flags take the place of typed numbers here; from this point pack goes the same way as
  // delete.
  for (int32_t k = 1; k <= image.RecordCount; ++k) keep[size_t(k - 1)] = !IsDeletedRecord(image, k);
  // With nothing flagged the file is not rewritten at all, and the run counts as a success.
  // WriteTableKeeping is not reached, so the table is closed here.
  if (CountRemoved(keep) == 0) {
    CloseTable(table);
    std::printf("no record is flagged deleted; %s is left as it is\n", PrintableUtf8(image.Path).c_str());
    return kExitSuccess;
  }
  const int exit_code = WriteTableKeeping(table, image, keep, "pack");
  if (ChangeWasMade(exit_code)) ShowRecordOfAChange(ListOfRemoved(image, keep));
  return exit_code;
}
