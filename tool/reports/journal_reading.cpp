#include "tool/reports/journal_reading.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>

#include "files/leftover_files.h"
#include "journal/journal_file.h"
#include "table/table_io.h"
#include "text/text_conversion.h"
#include "tool/standard_output.h"

namespace {

// The longest line the trainer writes: two time stamps, a table name of at
// most PATH_MAX bytes, each escaped into two, and 26 numbers. A longer line
// is damaged and not split into its fields.
constexpr size_t kLongestJournalLine = 2 * 4096 + 1024;

// The table a journal line names, as a path from here.
std::string TablePathOfEntry(const std::string& table, const std::string& journal_path) {
  return !table.empty() && table[0] == '/' ? table : DirectoryPrefixOf(journal_path) + table;
}

// A journal's line as it is read: its text, unless it is longer than any
// line the trainer writes, whose bytes are not kept.
struct ReadLine {
  long Number;
  std::string_view Text;
  bool TooLong;
};

// Reads the journal at `path` through the file services' seam a chunk at a
// time, never beyond kLongestJournal also when it grows meanwhile, and calls
// line(read_line) for each line once it is whole: a journal of years is
// megabytes, and it is never held whole. False when it cannot be read.
template <typename Line>
bool ReadJournalLines(const std::string& path, std::string& why_not, bool& missing, Line&& line) {
  OwnedFile file(OpenJournalForReading(path, why_not));
  if (file.Descriptor < 0) {
    missing = errno == ENOENT;
    return false;
  }
  std::string chunk(64 * 1024, '\0');
  std::string partial;    // the line begun in the chunks before
  bool too_long = false;  // that line is too long: its bytes go
  long number = 0;
  off_t read = 0;
  for (;;) {
    const ssize_t got = FileOps.ReadAt(file.Descriptor, chunk.data(), chunk.size(), read);
    if (got < 0) {
      why_not = std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    read += got;
    if (uint64_t(read) > kLongestJournal) {
      why_not = "it is larger than 64 MiB, more than any trainer writes";
      return false;
    }
    std::string_view bytes(chunk.data(), size_t(got));
    for (size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
      const std::string_view piece = bytes.substr(0, end);
      bytes.remove_prefix(end + 1);
      if (partial.empty() && !too_long) {
        line(ReadLine{++number, piece, false});  // a line within the chunk, not copied
        continue;
      }
      too_long = too_long || partial.size() + piece.size() > kLongestJournalLine;
      if (!too_long) partial += piece;
      line(ReadLine{++number, too_long ? std::string_view() : std::string_view(partial), too_long});
      partial.clear();
      too_long = false;
    }
    too_long = too_long || partial.size() + bytes.size() > kLongestJournalLine;
    if (too_long) {
      partial.clear();
    } else {
      partial += bytes;
    }
  }
  if (!partial.empty() || too_long) line(ReadLine{++number, partial, too_long});  // a last line without its end
  return true;
}

// The notices of the lines that are no journal lines, in order. An empty
// line is no news when it is the journal's last (a line end too many), so
// its notice waits for the next line.
struct DamagedLines {
  const std::string& JournalPath;
  long EmptyLine = 0;  // the empty line whose notice waits, 0 for none
};

void SayDamaged(const DamagedLines& damaged, long number) {
  std::fprintf(stderr, "nelvas-table: %s line %ld is no journal line; skipped\n",
               PrintableUtf8(damaged.JournalPath).c_str(), number);
}

void NoteLine(DamagedLines& damaged, const ReadLine& line, bool run) {
  if (damaged.EmptyLine != 0) SayDamaged(damaged, damaged.EmptyLine);
  damaged.EmptyLine = 0;
  if (run || (!line.TooLong && IsJournalHeader(line.Text))) return;
  if (!line.TooLong && line.Text.empty()) {
    damaged.EmptyLine = line.Number;
  } else {
    SayDamaged(damaged, line.Number);
  }
}

}  // namespace

bool IsRunOnTable(const JournalEntry& entry, const std::string& journal_path, const std::string& table_path) {
  // A table that is not there (any more) is known by its name alone.
  const std::string entry_path = TablePathOfEntry(entry.Table, journal_path);
  return IsSameFile(entry_path, table_path) || entry_path == table_path;
}

bool ForEachRunOf(const std::string& journal_path, const std::string& table_path,
                  const std::function<void(const JournalEntry&)>& visit, std::string& why_not, bool& missing) {
  missing = false;
  // A journal holds a few table names over and over: each is compared once.
  std::map<std::string, bool, std::less<>> on_table;
  DamagedLines damaged{journal_path};
  JournalEntry entry;  // one for all lines, its buffers kept
  return ReadJournalLines(journal_path, why_not, missing, [&](const ReadLine& line) {
    const bool run = !line.TooLong && ParseJournalLine(line.Text, entry);
    NoteLine(damaged, line, run);
    if (!run) return;
    auto place = on_table.find(entry.Table);
    if (place == on_table.end()) {
      place = on_table.emplace(entry.Table, IsRunOnTable(entry, journal_path, table_path)).first;
    }
    if (place->second) visit(entry);
  });
}
