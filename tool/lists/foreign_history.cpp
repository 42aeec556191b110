#include "tool/lists/foreign_history.h"

#include <algorithm>
#include <unordered_map>

#include "journal/journal_line.h"
#include "reviews/review_log.h"

namespace {

// Lines appended in one write: the log's own writer takes a few thousand at a time.
constexpr size_t kReviewsPerWrite = 4096;

// The time stamps of one hour differ only in their minutes and seconds,
// where the offset from UTC is whole hours, as it mostly is: formatting
// each second anew would cost a look at the time zone per review, and a
// long history has a million. Elsewhere each stamp is made on its own.
struct StampCache {
  int64_t HourStart = -1;  // the first second (UTC) of the hour last formatted
  std::string Stamp;       // its stamp, "2024-05-01T18:00:00+02:00"
  bool Whole = false;      // it begins a local hour too: minutes and seconds can be written in
};

std::string StampOf(int64_t seconds, StampCache& cache) {
  const int64_t hour = seconds - ((seconds % 3600) + 3600) % 3600;
  if (hour != cache.HourStart) {
    cache.HourStart = hour;
    cache.Stamp = FormatJournalTime(hour);
    cache.Whole = cache.Stamp.size() > 19 && cache.Stamp.compare(14, 5, "00:00") == 0;
  }
  if (!cache.Whole) return FormatJournalTime(seconds);
  std::string stamp = cache.Stamp;
  const int64_t within = seconds - hour;
  const int minute = int(within / 60), second = int(within % 60);
  stamp[14] = char('0' + minute / 10), stamp[15] = char('0' + minute % 10);
  stamp[17] = char('0' + second / 10), stamp[18] = char('0' + second % 10);
  return stamp;
}

}  // namespace

HistoryTally WriteForeignHistory(const std::vector<ForeignReview>& reviews, const std::vector<int>& stored_lines,
                                 const CheckedList& checked, const HistoryTarget& target) {
  HistoryTally tally;
  if (target.Log.empty() || reviews.empty() || stored_lines.empty()) return tally;
  std::unordered_map<int, const ListedPair*> pairs;
  pairs.reserve(stored_lines.size());
  for (const ListedPair& pair : checked.Pairs) {
    if (std::binary_search(stored_lines.begin(), stored_lines.end(), pair.Line)) pairs.emplace(pair.Line, &pair);
  }
  std::vector<ReviewEntry> entries;
  entries.reserve(std::min(reviews.size(), kReviewsPerWrite));
  StampCache stamps;
  const auto write = [&] {
    if (entries.empty() || !tally.Problem.empty()) return;
    if (AppendReviews(entries, target.Log, tally.Problem)) tally.Written += long(entries.size());
    entries.clear();
  };
  for (const ForeignReview& review : reviews) {
    const auto pair = pairs.find(review.Line);
    if (pair == pairs.end()) continue;
    ReviewEntry& entry = entries.emplace_back();
    entry.Time = StampOf(review.Time, stamps);
    entry.Table = target.Table;
    AppendLoggedEsperanto(entry.Esperanto, EsperantoOf(checked, *pair->second));
    AppendLoggedGerman(entry.German, GermanOf(checked, *pair->second));
    entry.Direction = review.Direction;
    entry.Right = review.Right;
    entry.Drill = kImportedDrill;
    entry.LevelBefore = review.LevelBefore;
    entry.LevelAfter = review.LevelAfter;
    if (entries.size() == kReviewsPerWrite) write();
    if (!tally.Problem.empty()) break;
  }
  write();
  return tally;
}
