// Fuzz target: the merge's rules on three tables of pairs made from the
// input, with words from a handful of letters so that pairs meet, repeat
// and share one word as edited pairs do. Each pair takes three bytes: the
// words, the two levels, the deletion flag and which table it joins.
//
// Beyond what the sanitizers see, it checks what the rules promise:
//   - every merged pair takes each part from a side that has the pair;
//   - a side left as the base was gives the other side's table: with their
//     table the base, the merged table is ours exactly, pair for pair and
//     without a conflict;
//   - with our table the base, the merged table holds their pairs (ours
//     first, theirs added at the end), the same pairs in all;
//   - with both sides alike, the merged table is that table, no conflict;
//   - the merged table never holds more pairs than the limit.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "merge/pair_merge.h"

namespace {

constexpr const char* kEsperantoWords[] = {"hundo", "kato", "muso", ""};
constexpr const char* kGermanWords[] = {"der Hund", "die Katze", "die Maus", "das Tier"};
constexpr MergeLimits kRoomy{40, 40, 65535};

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_pair_merge: %s\n", what);
  std::abort();
}

PairState PairOf(const uint8_t* bytes) {
  return PairStateOf(kEsperantoWords[bytes[0] & 3], kGermanWords[(bytes[0] >> 2) & 3], bytes[1] % 11 - 1,
                     (bytes[1] / 11) % 11 - 1, (bytes[2] & 1) != 0);
}

using PairKey = std::tuple<std::string_view, std::string_view, int, int, bool>;

PairKey KeyOf(const PairState& pair) {
  return {EsperantoOf(pair), GermanOf(pair), pair.LevelDE, pair.LevelED, pair.Deleted};
}

std::vector<PairKey> MergedKeys(const MergeOutcome& outcome, const std::vector<PairState>& ours,
                                const std::vector<PairState>& theirs) {
  std::vector<PairKey> keys;
  for (const MergedPair& merged : outcome.Pairs) {
    for (const Side side : merged.From) {
      const int32_t index = side == Side::kOurs ? merged.OursIndex : merged.TheirsIndex;
      const size_t size = side == Side::kOurs ? ours.size() : theirs.size();
      Expect(index >= 0 && size_t(index) < size, "a part from a side that lacks the pair");
    }
    keys.push_back(KeyOf(MergedState(merged, ours, theirs)));
  }
  return keys;
}

std::vector<PairKey> KeysOf(const std::vector<PairState>& pairs) {
  std::vector<PairKey> keys;
  for (const PairState& pair : pairs) keys.push_back(KeyOf(pair));
  return keys;
}

void CheckSideLeftAlone(const std::vector<PairState>& base, const std::vector<PairState>& side) {
  const MergeOutcome theirs_alone = MergePairs(base, side, base, kRoomy);
  Expect(theirs_alone.Conflicts.empty(), "a conflict with their table left as the base");
  Expect(MergedKeys(theirs_alone, side, base) == KeysOf(side), "their table left alone does not give ours");
  const MergeOutcome ours_alone = MergePairs(base, base, side, kRoomy);
  Expect(ours_alone.Conflicts.empty(), "a conflict with our table left as the base");
  std::vector<PairKey> merged = MergedKeys(ours_alone, base, side), theirs = KeysOf(side);
  std::sort(merged.begin(), merged.end());
  std::sort(theirs.begin(), theirs.end());
  Expect(merged == theirs, "our table left alone does not give theirs");
}

void CheckSidesAlike(const std::vector<PairState>& base, const std::vector<PairState>& side) {
  const MergeOutcome alike = MergePairs(base, side, side, kRoomy);
  Expect(alike.Conflicts.empty(), "a conflict between two tables alike");
  Expect(MergedKeys(alike, side, side) == KeysOf(side), "two tables alike do not give that table");
}

void CheckLimit(const std::vector<PairState>& base, const std::vector<PairState>& ours,
                const std::vector<PairState>& theirs, int32_t limit) {
  const MergeOutcome outcome = MergePairs(base, ours, theirs, {8, 8, limit});
  Expect(outcome.Pairs.size() <= size_t(limit), "more pairs than the limit");
  MergedKeys(outcome, ours, theirs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t limit = data[0] % 16;
  std::vector<PairState> tables[3];
  for (size_t i = 1; i + 3 <= size; i += 3) tables[(data[i + 2] >> 1) % 3].push_back(PairOf(data + i));
  const auto& [base, ours, theirs] = tables;
  CheckSideLeftAlone(base, ours);
  CheckSideLeftAlone(base, theirs);
  CheckSidesAlike(base, ours);
  CheckLimit(base, ours, theirs, limit);
  return 0;
}
