#include "tool/reports/pair_counts.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "tool/tables/word_table_defaults.h"

namespace {

void CountLevel(int level, uint32_t levels[kCountedLevels], uint32_t& no_level) {
  if (level >= 0 && level < kCountedLevels) ++levels[level];
  else ++no_level;
}

}  // namespace

PairCounts CountPairs(TableImage& image) {
  PairCounts counts;
  counts.Total = static_cast<uint32_t>(image.RecordCount);
  // Views into the image, sorted: a pair equal to one before it in the order
  // counts as a duplicate, with no string made per record.
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  pairs.reserve(size_t(image.RecordCount));
  for (int32_t k = 1; k <= image.RecordCount; ++k) {
    LoadImageRecord(image, k);
    CountLevel(StoredLevel(image, kLevelFieldDE), counts.Levels[1], counts.NoLevel[1]);
    CountLevel(StoredLevel(image, kLevelFieldED), counts.Levels[2], counts.NoLevel[2]);
    pairs.emplace_back(StoredWordOf(image, k, kEsperantoField), StoredWordOf(image, k, kGermanField));
    if (pairs.back().first.empty() && pairs.back().second.empty()) ++counts.Blank;
    if (IsDeletedRecord(image, k)) ++counts.Deleted;
  }
  std::sort(pairs.begin(), pairs.end());
  const auto distinct = static_cast<uint32_t>(std::unique(pairs.begin(), pairs.end()) - pairs.begin());
  counts.Duplicate = counts.Total - distinct;
  return counts;
}
