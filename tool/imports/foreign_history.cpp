#include "tool/imports/foreign_history.h"

#include <algorithm>
#include <cstdint>

#include "journal/journal_line.h"
#include "reviews/review_log.h"

namespace {

// The time stamps of one hour differ only in their minutes and seconds,
// where the offset from UTC is whole hours, as it mostly is: formatting
// each second anew would cost a look at the time zone per review, and a
// long history has a million. Elsewhere each stamp is made on its own.
struct StampCache {
  int64_t HourStart = -1;  // the first second (UTC) of the hour last formatted
  std::string Stamp;       // its stamp, "2024-05-01T18:00:00+02:00"
  bool Whole = false;      // it begins a local hour too: minutes and seconds can be written in
};

// Writes the stamp of `seconds` into `stamp`, whose room is kept.
void StampInto(int64_t seconds, StampCache& cache, std::string& stamp) {
  const int64_t hour = seconds - ((seconds % 3600) + 3600) % 3600;
  if (hour != cache.HourStart) {
    cache.HourStart = hour;
    cache.Stamp = FormatJournalTime(hour);
    cache.Whole = cache.Stamp.size() > 19 && cache.Stamp.compare(14, 5, "00:00") == 0;
  }
  if (!cache.Whole) {
    stamp = FormatJournalTime(seconds);
    return;
  }
  stamp.assign(cache.Stamp);
  const int64_t within = seconds - hour;
  const int minute = int(within / 60), second = int(within % 60);
  stamp[14] = char('0' + minute / 10), stamp[15] = char('0' + minute % 10);
  stamp[17] = char('0' + second / 10), stamp[18] = char('0' + second % 10);
}

// The words of each stored pair as the log names them, by line: made once
// per pair, not once per review.


// Indexed by line number, as a million reviews look them up in no order.
struct WordsByLine {
  std::vector<uint32_t> Start;  // per line: where its fields start in Fields; Start[line + 1] where they end
  std::string Fields;           // the table's and the pair's fields of each stored line, as the log writes them
};

WordsByLine WordsOfStoredPairs(const std::vector<int>& stored_lines, const CheckedList& checked,
                               const std::string& table, CodePage page) {
  WordsByLine words;
  words.Start.assign(size_t(stored_lines.back()) + 2, 0);
  std::string esperanto, german;
  size_t next_line = 0;  // the first line whose start is not yet set
  for (const ListedPair& pair : checked.Pairs) {
    if (!std::binary_search(stored_lines.begin(), stored_lines.end(), pair.Line)) continue;
    for (; next_line <= size_t(pair.Line); ++next_line) words.Start[next_line] = uint32_t(words.Fields.size());
    esperanto.clear();
    german.clear();
    AppendLoggedEsperanto(esperanto, page, EsperantoOf(checked, pair));
    AppendLoggedGerman(german, page, GermanOf(checked, pair));
    AppendReviewWords(words.Fields, table, esperanto, german);
  }
  for (; next_line < words.Start.size(); ++next_line) words.Start[next_line] = uint32_t(words.Fields.size());
  return words;
}

// The lines are written a megabyte at a time.
constexpr size_t kBytesPerWrite = size_t{1} << 20;

}  // namespace

HistoryTally WriteForeignHistory(const std::vector<ForeignReview>& reviews, const std::vector<int>& stored_lines,
                                 const CheckedList& checked, const HistoryTarget& target) {
  HistoryTally tally;
  if (target.Log.empty() || reviews.empty() || stored_lines.empty()) return tally;
  const WordsByLine words = WordsOfStoredPairs(stored_lines, checked, target.Table, target.Page);
  std::string stamp;
  std::string lines;
  lines.reserve(kBytesPerWrite + 4096);
  long pending = 0;
  StampCache stamps;
  const auto write = [&] {
    if (lines.empty()) return;
    if (AppendReviewLines(lines, target.Log, tally.Problem)) tally.Written += pending;
    lines.clear();
    pending = 0;
  };
  for (const ForeignReview& review : reviews) {
    if (review.Line < 0 || size_t(review.Line) + 1 >= words.Start.size()) continue;
    const uint32_t start = words.Start[size_t(review.Line)], end = words.Start[size_t(review.Line) + 1];
    if (start == end) continue;  // the pair of the line was not stored
    StampInto(review.Time, stamps, stamp);
    AppendReviewLineOfWords(lines, stamp, std::string_view(words.Fields).substr(start, end - start),
                            review.Direction, review.Right, kImportedDrill, review.LevelBefore, review.LevelAfter);
    ++pending;
    if (lines.size() >= kBytesPerWrite) write();
    if (!tally.Problem.empty()) return tally;
  }
  write();
  return tally;
}
