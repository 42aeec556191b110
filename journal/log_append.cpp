#include "journal/log_append.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "seam/file_ops.h"

namespace {

constexpr int kLockTries = 100;             // a second at most:
constexpr long kLockPauseNanoseconds = 10'000'000;  // 10 ms between tries

// Takes the log's lock, trying for a second; false when another holds it
// still (or the file takes no locks).
bool LockLog(int file) {
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    if (FileOps.Lock(file, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    const struct timespec pause {0, kLockPauseNanoseconds};
    nanosleep(&pause, nullptr);
  }
  return false;
}

ssize_t ReadAtRetried(int file, char* buffer, size_t count, off_t position) {
  ssize_t got;
  do {
    got = FileOps.ReadAt(file, buffer, count, position);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Whether the log's last byte ends a line. A line cut short by a full disk
// or a crash must not swallow the next one: the new lines then start on a
// line of their own, and the damaged one stays a single skipped line.
bool EndsInLineEnd(int file, off_t size) {
  char last = '\n';
  return ReadAtRetried(file, &last, 1, size - 1) != 1 || last == '\n';
}

// Whether the log begins with `header` and a line end, after the UTF-8
// byte-order mark an editor may have saved it with (it stays as it is).
bool BeginsWithHeader(int file, std::string_view header) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::string first(kByteOrderMark.size() + header.size() + 2, '\0');
  const ssize_t got = ReadAtRetried(file, first.data(), first.size(), 0);
  if (got < 0) return false;
  first.resize(size_t(got));
  std::string_view text = first;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  if (text.size() < header.size() + 1 || text.substr(0, header.size()) != header) return false;
  const std::string_view after = text.substr(header.size());
  return after[0] == '\n' || after.substr(0, 2) == "\r\n";
}

// The bytes to write before the lines; false when the log is foreign.
bool TextBefore(int file, const LogRules& rules, std::string& before, std::string& why_not) {
  struct stat status {};
  if (FileOps.Stat(file, &status) != 0) return true;  // then the lines alone
  if (status.st_size == 0) {
    before = std::string(rules.Header) + "\n";
    return true;
  }
  if (rules.RefuseForeign && !BeginsWithHeader(file, rules.Header)) {
    why_not = "its first line is not the header this program writes; it is left as it is";
    return false;
  }
  if (!EndsInLineEnd(file, status.st_size)) before = "\n";
  return true;
}

}  // namespace

bool AppendToLog(int file, const LogRules& rules, std::string_view lines, std::string& why_not) {
  const bool locked = LockLog(file);
  std::string text;
  if (!TextBefore(file, rules, text, why_not)) {
    if (locked) FileOps.Lock(file, LOCK_UN);
    return false;
  }
  text += lines;
  // One write, never a second for the rest: a second could land after
  // another program's lines. A short write leaves a cut line that readers skip.
  ssize_t put;
  do {
    put = FileOps.Append(file, text.data(), text.size());
  } while (put < 0 && errno == EINTR);
  const int write_error = put < 0 ? errno : 0;
  if (locked) FileOps.Lock(file, LOCK_UN);
  if (put == static_cast<ssize_t>(text.size())) return true;
  why_not = write_error != 0 ? std::strerror(write_error) : "the line was cut short";
  return false;
}
