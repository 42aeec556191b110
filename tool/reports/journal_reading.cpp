#include "tool/reports/journal_reading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#include "table/table_io.h"
#include "text/text_conversion.h"
#include "journal/journal_file.h"
#include "tool/standard_output.h"

namespace {

// The longest line the trainer writes: two time stamps, a table name of at
// most PATH_MAX bytes, each escaped into two, and 26 numbers. A longer line
// is damaged and not split into its fields.
constexpr size_t kLongestJournalLine = 2 * 4096 + 1024;

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The table a journal line names, as a path from here.
std::string TablePathOfEntry(const std::string& table, const std::string& journal_path) {
  return !table.empty() && table[0] == '/' ? table : DirectoryOf(journal_path) + table;
}

// The whole journal at `path`, read through the file services' seam and
// never beyond kLongestJournal, also when it grows meanwhile.
bool ReadWholeJournal(const std::string& path, std::string& bytes, std::string& why_not, bool& missing) {
  OwnedFile file(OpenJournalForReading(path, why_not));
  if (file.Descriptor < 0) {
    missing = errno == ENOENT;
    return false;
  }
  // Room for the whole journal at once: one that grew over years is megabytes.
  struct stat status {};
  if (FileOps.Stat(file.Descriptor, &status) == 0 && status.st_size > 0) bytes.reserve(size_t(status.st_size) + 1);
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = FileOps.ReadAt(file.Descriptor, chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
    if (got < 0) {
      why_not = std::strerror(errno);
      return false;
    }
    if (got == 0) return true;
    if (bytes.size() + size_t(got) > kLongestJournal) {
      why_not = "it is larger than 64 MiB, more than any trainer writes";
      return false;
    }
    bytes.append(chunk, static_cast<size_t>(got));
  }
}

}  // namespace

bool IsRunOnTable(const JournalEntry& entry, const std::string& journal_path, const std::string& table_path) {
  // A table that is not there (any more) is known by its name alone.
  const std::string entry_path = TablePathOfEntry(entry.Table, journal_path);
  return IsSameFile(entry_path, table_path) || entry_path == table_path;
}

bool ReadJournalOf(const std::string& journal_path, const std::string& table_path,
                   std::vector<JournalEntry>& entries, std::string& why_not, bool& missing) {
  std::string bytes;
  missing = false;
  if (!ReadWholeJournal(journal_path, bytes, why_not, missing)) return false;
  // A journal holds a few table names over and over: each is compared once.
  std::map<std::string, bool> on_table;
  size_t lines = 1;
  for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) ++lines;
  entries.reserve(entries.size() + lines);
  size_t start = 0;
  for (long number = 1; start < bytes.size(); ++number) {
    const size_t end = std::min(bytes.find('\n', start), bytes.size());
    const std::string_view line = std::string_view(bytes).substr(start, end - start);
    start = end + 1;
    const bool last = start >= bytes.size();
    JournalEntry entry;
    if (line.size() <= kLongestJournalLine && ParseJournalLine(line, entry)) {
      auto place = on_table.find(entry.Table);
      if (place == on_table.end()) {
        place = on_table.emplace(entry.Table, IsRunOnTable(entry, journal_path, table_path)).first;
      }
      if (place->second) entries.push_back(std::move(entry));
    } else if (!IsJournalHeader(line) && !(line.empty() && last)) {
      std::fprintf(stderr, "nelvas-table: %s line %ld is no journal line; skipped\n",
                   PrintableUtf8(journal_path).c_str(), number);
    }
  }
  return true;
}
