// nelvas-table dedupe: a pair stored twice is asked twice and found twice.
// Of pairs with the same Esperanto and the same German word the first that
// is not flagged deleted stays, with the higher level of them all in each
// direction.
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "table/header_fields.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/tables/table_access.h"
#include "tool/tables/word_table_defaults.h"
#include "tool/tool_commands.h"
#include "tool/workbench/pair_text.h"
#include "tool/workbench/remove_records.h"

namespace {

constexpr const char* kDedupeHelp =
    "Usage: nelvas-table dedupe FILE [--dry-run]\n"
    "Removes from the word table FILE every pair whose Esperanto and German\n"
    "words are both the same as those of an earlier pair (compared as stored,\n"
    "case included). The first copy not flagged deleted stays (the first of all\n"
    "when every copy is) and takes, in each direction, the highest level of its\n"
    "copies. Lists what it removes and what it keeps;\n"
    "with --dry-run only lists, and changes nothing. Written anew as delete\n"
    "does; refused while a trainer or another nelvas-table has the table open.\n";

// What dedupe does to the table.
struct DedupePlan {
  std::vector<bool> Keep;  // per record: whether it stays
  // Per kept record that takes a level from a copy: the record whose level
  // field bytes it takes, per direction (0 when its own stay).
  std::map<int32_t, std::pair<int32_t, int32_t>> LevelsFrom;
};

// Record k's level in `field`, for taking the highest; no number counts lowest.
int LevelOfRecord(TableImage& image, int32_t k, const char* field) {
  LoadImageRecord(image, k);
  return StoredLevel(image, field);
}

void TakeHigherLevel(TableImage& image, int32_t kept, int32_t copy, const char* field, int32_t& from) {
  const int32_t best = from == 0 ? kept : from;
  if (LevelOfRecord(image, copy, field) > LevelOfRecord(image, best, field)) from = copy;
}

// The copy of a pair that stays: the first one that is not flagged
// deleted, so that a later pack does not lose the pair; the first of all
// when every copy is flagged.
int32_t CopyToKeep(const TableImage& image, const std::vector<int32_t>& copies) {
  for (const int32_t k : copies) {
    if (!IsDeletedRecord(image, k)) return k;
  }
  return copies.front();
}

// The records of each pair, by its two words, in the order of the table.
std::map<std::pair<std::string, std::string>, std::vector<int32_t>> CopiesOfPairs(TableImage& image) {
  std::map<std::pair<std::string, std::string>, std::vector<int32_t>> copies;
  for (int32_t k = 1; k <= image.RecordCount; ++k) {
    LoadImageRecord(image, k);
    copies[{StoredWord(image, kEsperantoField), StoredWord(image, kGermanField)}].push_back(k);
  }
  return copies;
}

DedupePlan PlanDedupe(TableImage& image) {
  DedupePlan plan;
  plan.Keep.assign(size_t(image.RecordCount), true);
  for (const auto& [words, copies] : CopiesOfPairs(image)) {
    if (copies.size() < 2) continue;
    const int32_t kept = CopyToKeep(image, copies);
    auto& from = plan.LevelsFrom[kept];
    for (const int32_t k : copies) {
      if (k == kept) continue;
      plan.Keep[size_t(k - 1)] = false;
      TakeHigherLevel(image, kept, k, kLevelFieldDE, from.first);
      TakeHigherLevel(image, kept, k, kLevelFieldED, from.second);
    }
  }
  return plan;
}

// Copies the bytes of level field `field` from record `from` into record `to`.
void CopyLevelField(TableImage& image, int32_t to, int32_t from, const char* field) {
  const int index = FindField(image.Fields, field);
  if (from == 0 || index < 0) return;
  const FieldDescriptor& descriptor = image.Fields.Fields[index];
  const size_t start = FieldOffsetInRecord(descriptor);
  const std::string bytes(RecordBytes(image, from).substr(start, descriptor.Length));
  // The block holds the records from record 1 on, as the file does after its header.
  const auto record_to = static_cast<size_t>(RecordOffset(0, image.RecordLength, to));
  std::copy(bytes.begin(), bytes.end(), image.Records.Bytes.begin() + record_to + start);
}

void ApplyLevels(TableImage& image, const DedupePlan& plan) {
  for (const auto& [kept, from] : plan.LevelsFrom) {
    CopyLevelField(image, kept, from.first, kLevelFieldDE);
    CopyLevelField(image, kept, from.second, kLevelFieldED);
  }
}

int PrintPlan(TableImage& image, const DedupePlan& plan, bool dry_run) {
  int removed = 0;
  for (int32_t k = 1; k <= image.RecordCount; ++k) {
    if (plan.Keep[size_t(k - 1)]) continue;
    LoadImageRecord(image, k);
    std::fputs(((dry_run ? "would remove\t" : "removed\t") + PairLine(image, k)).c_str(), stdout);
    ++removed;
  }
  for (const auto& [kept, from] : plan.LevelsFrom) {
    LoadImageRecord(image, kept);
    std::fputs(((dry_run ? "would keep\t" : "kept\t") + PairLine(image, kept)).c_str(), stdout);
  }
  std::printf("%d %s, %d left\n", removed, dry_run ? "would be removed" : "removed", image.RecordCount - removed);
  return removed;
}

}  // namespace

int RunDedupe(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed =
      ReadCommandLine(arguments, {"dedupe", kDedupeHelp, {{"dry-run", false}}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  TableImage image{};
  if (HasOption(parsed, "dry-run")) {
    if (const int refused = ReadTableForLooking(parsed.Operands[0], "dedupe", image)) return refused;
    const DedupePlan plan = PlanDedupe(image);
    ApplyLevels(image, plan);
    PrintPlan(image, plan, true);
    return kExitSuccess;
  }
  WordTable table{};
  if (const int refused = OpenTableForChange(parsed.Operands[0], "dedupe", table, image)) return refused;
  const DedupePlan plan = PlanDedupe(image);
  if (plan.LevelsFrom.empty()) {
    CloseTable(table);
    std::printf("no pair is stored twice; %s is left as it is\n", PrintableUtf8(image.Path).c_str());
    return kExitSuccess;
  }
  ApplyLevels(image, plan);
  const int exit_code = WriteTableKeeping(table, image, plan.Keep, "dedupe");
  if (ChangeWasMade(exit_code)) PrintPlan(image, plan, false);
  return exit_code;
}
