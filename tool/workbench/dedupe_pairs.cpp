// nelvas-table dedupe: a pair stored twice is asked twice and found twice.
// Of pairs with the same Esperanto and the same German word the first that
// is not flagged deleted stays, with the higher level of them all in each
// direction.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>
#include <utility>

#include "pairs/pair_set.h"
#include "table/header_fields.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/standard_output.h"
#include "tool/access/table_access.h"
#include "tool/access/word_table_defaults.h"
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

void TakeHigherLevel(TableImage& image, int32_t first, int32_t copy, const char* field, int32_t& from) {
  const int32_t best = from == 0 ? first : from;
  if (LevelOfRecord(image, copy, field) > LevelOfRecord(image, best, field)) from = copy;
}

// A copy flagged deleted never stays in place of a live one, which a later
// pack would lose with it: the live copy `live` stays instead of `kept`,
// and takes the levels gathered so far where they are higher than its own.
void KeepLiveCopy(TableImage& image, DedupePlan& plan, int32_t kept, int32_t live) {
  const std::pair<int32_t, int32_t> gathered = plan.LevelsFrom[kept];
  plan.LevelsFrom.erase(kept);
  plan.Keep[size_t(kept - 1)] = false;
  auto& from = plan.LevelsFrom[live];
  TakeHigherLevel(image, live, gathered.first == 0 ? kept : gathered.first, kLevelFieldDE, from.first);
  TakeHigherLevel(image, live, gathered.second == 0 ? kept : gathered.second, kLevelFieldED, from.second);
}

// Where a word field lies in each record: its bytes from `Start` on.
struct FieldPlace {
  size_t Start = 0;   // offset in the record, after the deletion flag
  size_t Length = 0;  // its width; 0 when the table has no such character field
};

FieldPlace PlaceOfWordField(const TableImage& image, const char* name) {
  const int index = FieldIndex(image.Handle, name);
  if (index < 0 || image.Handle.Fields[index].FieldType != 'C') return {};
  const FieldDescriptor& descriptor = image.Handle.Fields[index];
  const size_t start = FieldOffsetInRecord(descriptor);
  return start + descriptor.Length <= image.RecordLength ? FieldPlace{start, descriptor.Length} : FieldPlace{};
}

DedupePlan PlanDedupe(TableImage& image) {
  DedupePlan plan;
  plan.Keep.assign(size_t(image.RecordCount), true);
  const FieldPlace esperanto = PlaceOfWordField(image, kEsperantoField);
  const FieldPlace german = PlaceOfWordField(image, kGermanField);
  // The words of each pair, looked up in a set of pairs (pairs/pair_set.h)
  // whose words stay in the table's image; an entry of the set is the
  // record k - 1 that first held its words. A word is compared as its
  // whole field: the fields of every record are as wide and filled with
  // blanks, so two fields hold the same bytes exactly when their words are
  // the same, and no word needs its blanks cut off. Each pair is hashed
  // some records before it is looked up, and its slot fetched into the
  // cache meanwhile; the hashes ahead wait in a ring, not in a hash per
  // record, whose memory would cost more to touch than the hashing.
  const auto records = size_t(image.RecordCount);
  const char* const bytes = reinterpret_cast<const char*>(image.Records.Bytes.data());
  const size_t length = image.RecordLength;
  const auto words_at = [&](size_t index) -> PairWords {
    const char* record = bytes + index * length;
    return {{record + esperanto.Start, esperanto.Length}, {record + german.Start, german.Length}};
  };
  PairSet seen;
  ClearPairSet(seen, records);
  constexpr size_t kAhead = 16;  // records, a power of two
  uint64_t ahead[kAhead];
  for (size_t i = 0; i < std::min(records, kAhead); ++i) {
    ahead[i] = PairWordsHash(words_at(i));
    PrefetchPairSlot(seen, ahead[i]);
  }
  // The record that stays for an entry, where it is not the entry's own:
  // a live copy that took the place of a deleted first one. All copies
  // hold the same words, so the entry's own record still says them.
  std::unordered_map<uint32_t, int32_t> stays_instead;
  const auto words_of = [&](uint32_t entry) { return words_at(entry); };
  for (size_t i = 0; i < records; ++i) {
    const uint64_t hash = ahead[i % kAhead];
    if (i + kAhead < records) {
      ahead[i % kAhead] = PairWordsHash(words_at(i + kAhead));
      PrefetchPairSlot(seen, ahead[i % kAhead]);
    }
    const auto k = static_cast<int32_t>(i + 1);
    const uint32_t entry = AddToPairSet(seen, words_at(i), hash, static_cast<uint32_t>(i), words_of);
    if (entry == i) continue;
    const auto replaced = stays_instead.find(entry);
    const int32_t first = replaced != stays_instead.end() ? replaced->second : static_cast<int32_t>(entry + 1);
    if (IsDeletedRecord(image, first) && !IsDeletedRecord(image, k)) {
      KeepLiveCopy(image, plan, first, k);
      stays_instead[entry] = k;
      continue;
    }
    plan.Keep[i] = false;
    auto& from = plan.LevelsFrom[first];
    TakeHigherLevel(image, first, k, kLevelFieldDE, from.first);
    TakeHigherLevel(image, first, k, kLevelFieldED, from.second);
  }
  return plan;
}

// Copies the bytes of level field `field` from record `from` into record `to`.
void CopyLevelField(TableImage& image, int32_t to, int32_t from, const char* field) {
  const int index = FieldIndex(image.Handle, field);
  if (from == 0 || index < 0) return;
  const FieldDescriptor& descriptor = image.Handle.Fields[index];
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

// The copies removed, the pairs whose levels they leave behind, and the counts.
std::string ListOfPlan(TableImage& image, const DedupePlan& plan, bool dry_run) {
  std::string list;
  int removed = 0;
  for (int32_t k = 1; k <= image.RecordCount; ++k) {
    if (plan.Keep[size_t(k - 1)]) continue;
    LoadImageRecord(image, k);
    list += (dry_run ? "would remove\t" : "removed\t") + PairLine(image, k);
    ++removed;
  }
  for (const auto& [kept, from] : plan.LevelsFrom) {
    LoadImageRecord(image, kept);
    list += (dry_run ? "would keep\t" : "kept\t") + PairLine(image, kept);
  }
  list += std::to_string(removed) + (dry_run ? " would be removed, " : " removed, ") +
          std::to_string(image.RecordCount - removed) + " left\n";
  return list;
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
    std::fputs(ListOfPlan(image, plan, true).c_str(), stdout);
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
  if (ChangeWasMade(exit_code)) ShowRecordOfAChange(ListOfPlan(image, plan, false));
  return exit_code;
}
