#include "tool/reports/journal_reading.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>

#include "files/leftover_files.h"
#include "files/line_reading.h"
#include "journal/journal_file.h"
#include "reviews/table_drills.h"
#include "table/table_io.h"
#include "text/text_conversion.h"
#include "tool/standard_output.h"

namespace {

// The table a journal line names, as a path from here.
std::string TablePathOfEntry(const std::string& table, const std::string& journal_path) {
  return !table.empty() && table[0] == '/' ? table : DirectoryPrefixOf(journal_path) + table;
}

// Reads the journal at `path` a chunk at a time by position, never beyond
// kLongestJournal also when it grows meanwhile, and calls line(read_line)
// for each line once it is whole (files/line_reading.h): a journal of years
// is megabytes, and it is never held whole. False when it cannot be read.
bool ReadJournalLines(const std::string& path, std::string& why_not, bool& missing,
                      const std::function<void(const FileLine&)>& line) {
  OwnedFile file(OpenJournalForReading(path, why_not));
  if (file.Descriptor < 0) {
    missing = errno == ENOENT;
    return false;
  }
  LineReading reading;
  reading.File = file.Descriptor;
  reading.LongestLine = kLongestJournalLine;
  reading.LargestFile = kLongestJournal;
  reading.Positional = true;
  if (ForEachFileLine(reading, [&line](const FileLine& read) { return line(read), true; })) return true;
  why_not = reading.TooLarge ? "it is larger than 64 MiB, more than any trainer writes" : std::strerror(reading.Error);
  return false;
}

// The notices of the lines that are no journal lines, in order. An empty
// line is no news when it is the journal's last (a line end too many), so
// its notice waits for the next line.
struct DamagedLines {
  const std::string& JournalPath;
  long EmptyLine = 0;  // the empty line whose notice waits, 0 for none
};

void SayDamaged(const DamagedLines& damaged, long number) { SayNoJournalLine(damaged.JournalPath, number); }

void NoteLine(DamagedLines& damaged, const FileLine& line, bool run) {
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

void SayNoJournalLine(const std::string& journal_path, long number) {
  std::fprintf(stderr, "nelvas-table: %s line %ld is no journal line; skipped\n", PrintableUtf8(journal_path).c_str(),
               number);
}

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
  return ReadJournalLines(journal_path, why_not, missing, [&](const FileLine& line) {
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
