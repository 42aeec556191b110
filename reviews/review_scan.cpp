#include "reviews/review_scan.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "journal/journal_file.h"
#include "seam/file_ops.h"

namespace {

constexpr int kMostWorkers = 16;

}  // namespace

int ReviewWorkers(int asked) {
  if (asked > 0) return std::min(asked, kMostWorkers);
  cpu_set_t cores;
  CPU_ZERO(&cores);
  const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
  return std::clamp(count, 1, kMostWorkers);
}

namespace {

// Closes the descriptor it holds when it goes.
struct ScanFile {
  int Descriptor;  // -1 for none
  ~ScanFile() {
    if (Descriptor >= 0) FileOps.Close(Descriptor);
  }
};

// Reads `count` bytes at `position` into `buffer`, as many reads as it
// takes; the bytes read, or -1 with errno.
ssize_t ReadFully(int file, char* buffer, size_t count, off_t position) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = FileOps.ReadAt(file, buffer + done, count - done, position + off_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += size_t(got);
  }
  return ssize_t(done);
}

// What one worker found in its part: the lines that begin in it.
struct PartResult {
  std::vector<ScannedReview>* Shares;  // the reviews of the table, in order, per share of the pairs
  int ShareCount;                      // how many shares there are
  std::string Bytes;                   // the part's bytes, kept from window to window
  long Lines = 0;                      // lines begun in the part
  long Damaged = 0;                    // of them, no review lines
  long FirstDamaged = 0;               // the first of those, counted from 1 within the part
  long ReviewLines = 0;                // review lines of any table
  int Error = 0;                       // errno of a failed read, 0 for none
};

// The table names one worker has judged, the last one kept at hand.
struct TableNames {
  const ReviewScan& Scan;
  std::mutex& Asking;  // IsOurTable is asked by one worker at a time
  std::vector<std::pair<std::string, bool>> Judged;
  size_t Last = 0;

  bool IsOurs(std::string_view escaped) {
    if (Last < Judged.size() && Judged[Last].first == escaped) return Judged[Last].second;
    for (Last = 0; Last < Judged.size(); ++Last) {
      if (Judged[Last].first == escaped) return Judged[Last].second;
    }
    std::lock_guard<std::mutex> lock(Asking);
    Judged.emplace_back(std::string(escaped), Scan.IsOurTable(escaped));
    return Judged[Last].second;
  }
};

void CountDamaged(PartResult& result) {
  if (result.Damaged++ == 0) result.FirstDamaged = result.Lines;
}

// One line of the part (without its line end), at `position` of the file.
void TakeLine(std::string_view text, off_t end_of_line, off_t file_size, const ReviewScan& scan, TableNames& names,
              PartResult& result) {
  ++result.Lines;
  if (IsReviewHeader(text)) return;  // the first line, or a second after a union merge
  ReviewFields fields;
  if (!ParseReviewLine(text, fields)) {
    // An empty line at the very end is a line end too many, no damage.
    if (!(text.empty() && end_of_line == file_size - 1)) CountDamaged(result);
    return;
  }
  ++result.ReviewLines;
  if (!names.IsOurs(fields.Table)) return;
  const int32_t pair = scan.Schedule == nullptr ? -1 : PairOfReview(*scan.Schedule, fields);
  const int share = pair < 0 ? 0 : pair % result.ShareCount;
  result.Shares[share].push_back(ScannedReview{pair, int32_t(fields.Day), uint8_t(fields.Direction),
                                               uint8_t(fields.Right ? 1 : 0), uint8_t(fields.LevelBefore)});
}

// Reads the part [start, end) of the file and takes each line that begins
// in it; a line running past `end` is read on to its end, up to the
// longest line there is.
void ScanPart(int file, off_t start, off_t end, off_t file_size, const ReviewScan& scan, std::mutex& asking,
              PartResult& result) {
  // One byte before the part tells whether a line begins at its start.
  const off_t from = start == 0 ? 0 : start - 1;
  const off_t to = std::min(file_size, end + off_t(kLongestReviewLine) + 1);
  std::string& bytes = result.Bytes;
  bytes.resize(size_t(to - from));
  const ssize_t got = ReadFully(file, bytes.data(), bytes.size(), from);
  if (got < 0) {
    result.Error = errno;
    return;
  }
  bytes.resize(size_t(got));
  TableNames names{scan, asking, {}, 0};
  size_t at = 0;
  if (start != 0) {
    const size_t first_end = bytes.find('\n');
    if (first_end == std::string::npos) return;  // the part lies inside one long line
    at = first_end + 1;
  }
  while (from + off_t(at) < end && at < bytes.size()) {
    const size_t line_end = bytes.find('\n', at);
    const bool whole = line_end != std::string::npos;
    const std::string_view text(bytes.data() + at, (whole ? line_end : bytes.size()) - at);
    const bool at_file_end = from + off_t(bytes.size()) == file_size;
    if (text.size() > kLongestReviewLine || (!whole && !at_file_end)) {
      ++result.Lines;  // too long: its end lies beyond what any line holds
      CountDamaged(result);
      return;
    }
    TakeLine(text, from + off_t(whole ? line_end : bytes.size()), file_size, scan, names, result);
    if (!whole) return;
    at = line_end + 1;
  }
}

// Whether the log begins with its header line.
bool BeginsWithHeader(int file) {
  std::string first(ReviewHeader().size() + 5, '\0');  // a byte-order mark, the header, CR LF
  const ssize_t got = ReadFully(file, first.data(), first.size(), 0);
  if (got < 0) return false;
  first.resize(size_t(got));
  const size_t end = first.find('\n');
  return end != std::string::npos && IsReviewHeader(std::string_view(first).substr(0, end));
}

}  // namespace

bool ScanReviews(const std::string& path, const ReviewScan& scan, const std::function<void(const ReviewWindow&)>& take,
                 ReviewLogReading& reading, std::string& why_not) {
  reading = ReviewLogReading{};
  ScanFile file{OpenLogForReading(path, kLongestReviewLog, why_not)};
  if (file.Descriptor < 0) {
    reading.Missing = errno == ENOENT;
    return false;
  }
  struct stat status {};
  if (FileOps.Stat(file.Descriptor, &status) != 0) {
    why_not = std::strerror(errno);
    return false;
  }
  // Lines written meanwhile wait for the next reading.
  return ScanOpenReviews(file.Descriptor, status.st_size, scan, take, reading, why_not);
}

bool ScanOpenReviews(int file, int64_t size, const ReviewScan& scan,
                     const std::function<void(const ReviewWindow&)>& take, ReviewLogReading& reading,
                     std::string& why_not) {
  if (size == 0) return true;
  if (scan.From == 0 && !BeginsWithHeader(file)) {
    why_not = "its first line is not the review log's header, so it is no review log";
    return false;
  }
  const int workers = ReviewWorkers(scan.Workers);
  std::mutex asking;
  ReviewWindow window;
  window.Shares = workers;
  window.Lists.resize(size_t(workers) * size_t(workers));
  std::vector<PartResult> parts(static_cast<size_t>(workers));
  const off_t part_bytes = std::max<off_t>(1, std::min<off_t>(off_t(scan.PartBytes), kReviewScanWindowBytes / workers));
  for (off_t window_start = off_t(scan.From); window_start < size; window_start += part_bytes * workers) {
    for (int w = 0; w < workers; ++w) {
      PartResult& part = parts[size_t(w)];
      part.Shares = &window.Lists[size_t(w) * size_t(workers)];
      part.ShareCount = workers;
      part.Lines = part.Damaged = part.FirstDamaged = part.ReviewLines = 0;
      for (int share = 0; share < workers; ++share) part.Shares[share].clear();
    }
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
      const off_t start = std::min(off_t(size), window_start + part_bytes * w);
      const off_t end = std::min(off_t(size), start + part_bytes);
      if (start >= end) break;
      const auto work = [&, w, start, end] { ScanPart(file, start, end, size, scan, asking, parts[w]); };
      if (w + 1 < workers && end < size) {
        threads.emplace_back(work);
      } else {
        work();  // the last part on this thread
      }
    }
    for (std::thread& thread : threads) thread.join();
    for (int w = 0; w < workers; ++w) {
      PartResult& part = parts[size_t(w)];
      if (part.Error != 0) {
        why_not = std::strerror(part.Error);
        return false;
      }
      if (part.Damaged != 0 && reading.DamagedLines == 0) reading.FirstDamagedLine = reading.Lines + part.FirstDamaged;
      reading.DamagedLines += part.Damaged;
      reading.Reviews += part.ReviewLines;
      reading.Lines += part.Lines;
    }
    take(window);
  }
  return true;
}

long ApplyReviewWindow(WordSchedule& schedule, const ReviewWindow& window, int64_t last_day) {
  const int count = window.Shares;
  const size_t parts = window.Lists.size() / size_t(count);
  std::vector<long> applied(static_cast<size_t>(count), 0);
  PrepareForReviews(schedule);  // before the workers: they share it
  const auto apply = [&](int share) {
    for (size_t part = 0; part < parts; ++part) {
      for (const ScannedReview& review : window.Lists[part * size_t(count) + size_t(share)]) {
        if (review.Pair < 0 || review.Day > last_day) continue;
        ApplyReviewToPairs(schedule, review.Pair, review.Direction, review.Day, review.Right != 0, review.LevelBefore);
        ++applied[size_t(share)];
      }
    }
  };
  std::vector<std::thread> threads;
  for (int w = 1; w < count; ++w) threads.emplace_back(apply, w);
  apply(0);
  for (std::thread& thread : threads) thread.join();
  long total = 0;
  for (const long n : applied) total += n;
  return total;
}
