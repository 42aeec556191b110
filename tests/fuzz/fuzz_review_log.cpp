// Fuzz target: arbitrary bytes as the review log, read line by line
// (ForEachReview) and side by side in parts of a few bytes (ScanReviews),
// with 1 to 4 workers as the input's first byte chooses, the parts from 1
// to 64 bytes as its second.
//
// Beyond what the sanitizers see, it checks that both readings agree: the
// same refusal, the same damaged lines (count and first line number), the
// same review lines, and for each pair of a small table the same reviews in
// the same order; and that every review names a pair of the table or none.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "reviews/review_log.h"
#include "reviews/review_scan.h"

namespace {

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_review_log: %s\n", what);
  std::abort();
}

using Review = std::tuple<int64_t, int, bool, int>;  // day, direction, right, level before

// The table: the words the seeds' lines use.
WordSchedule SmallTable() {
  WordSchedule schedule;
  StartSchedule(schedule, DefaultMemoryModel());
  const char* words[][2] = {{"hundo", "Hund"}, {"kato", "Katze"}, {"^cevalo", "Pferd"}, {"kato", "Katze"}};
  int32_t record = 0;
  for (const auto& pair : words) AddScheduledPair(schedule, ++record, pair[0], pair[1], 1, 1);
  IndexScheduledPairs(schedule);
  return schedule;
}

std::string LogPath() {
  static const std::string path = "/tmp/fuzz_review_log." + std::to_string(getpid()) + ".tsv";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int workers = 1 + data[0] % 4;
  const int part_bytes = 1 + data[1] % 64;
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  FILE* file = std::fopen(LogPath().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  static const WordSchedule schedule = SmallTable();

  std::map<int32_t, std::vector<Review>> one_by_one, side_by_side;
  ReviewLogReading line_reading, scan_reading;
  std::string line_why, scan_why;
  const bool read = ForEachReview(LogPath(), [&](const ReviewFields& review) {
    if (review.Table != "vortoj.dbf") return;
    one_by_one[PairOfReview(schedule, review)].emplace_back(review.Day, review.Direction, review.Right,
                                                            review.LevelBefore);
  }, line_reading, line_why);
  ReviewScan scan;
  scan.IsOurTable = [](std::string_view table) { return table == "vortoj.dbf"; };
  scan.Schedule = &schedule;
  scan.Workers = workers;
  scan.PartBytes = part_bytes;
  const bool scanned = ScanReviews(LogPath(), scan, [&](const ReviewWindow& window) {
    for (const auto& list : window.Lists) {
      for (const ScannedReview& r : list) {
        Expect(r.Pair >= -1 && r.Pair < int32_t(schedule.Pairs.size()), "a review names no pair of the table");
        side_by_side[r.Pair].emplace_back(r.Day, r.Direction, r.Right != 0, r.LevelBefore);
      }
    }
  }, scan_reading, scan_why);
  unlink(LogPath().c_str());
  Expect(read == scanned, "one reading refuses the log and the other does not");
  if (!read) return 0;
  Expect(one_by_one == side_by_side, "the readings give other reviews");
  Expect(line_reading.DamagedLines == scan_reading.DamagedLines, "the readings count other damaged lines");
  Expect(line_reading.FirstDamagedLine == scan_reading.FirstDamagedLine, "the readings name another first damaged line");
  Expect(line_reading.Reviews == scan_reading.Reviews, "the readings count other review lines");
  return 0;
}
