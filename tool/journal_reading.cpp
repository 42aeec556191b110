/*
 * Picks from a journal the entries that belong to one table, matching by file and not by spelling.
 * ReadJournalOf parses each line and asks IsRunOnTable about each new table name, which is
 * resolved against the journal's directory before the comparison.
 */
#include "tool/journal_reading.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>

#include "console/text_conversion.h"

namespace {

// Keeps the slash, so a name can be appended directly: "logs/runs" gives "logs/", "runs" gives "".
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The table a journal line names, as a path from here.
std::string TablePathOfEntry(const std::string& table, const std::string& journal_path) {
  return !table.empty() && table[0] == '/' ? table : DirectoryOf(journal_path) + table;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  // When either file cannot be examined, for instance a deleted table, only equal paths match.
  if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return a == b;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

bool IsRunOnTable(const JournalEntry& entry, const std::string& journal_path, const std::string& table_path) {
  return SameFile(TablePathOfEntry(entry.Table, journal_path), table_path);
}

// Appends to `entries` without clearing it; after a read error the matches found so far remain
// there.
bool ReadJournalOf(const std::string& journal_path, const std::string& table_path,
                   std::vector<JournalEntry>& entries, int& error) {
  std::ifstream journal(journal_path, std::ios::binary);
  if (!journal) {
    error = errno;
    return false;
  }
  // A journal holds a few table names over and over: each is compared once.
  std::map<std::string, bool> on_table;
  std::string line;
  for (long number = 1; std::getline(journal, line); ++number) {
    JournalEntry entry;
    if (ParseJournalLine(line, entry)) {
      const auto [place, fresh] = on_table.emplace(entry.Table, false);
      if (fresh) place->second = IsRunOnTable(entry, journal_path, table_path);
      if (place->second) entries.push_back(std::move(entry));
    } else if (!IsJournalHeader(line) && !(line.empty() && journal.peek() == EOF)) {
      std::fprintf(stderr, "nelvas-table: %s line %ld is no journal line; skipped\n",
                   PrintableUtf8(journal_path).c_str(), number);
    }
  }
  if (journal.bad()) {
    // The stream keeps no error code, so EIO is reported.
    error = EIO;
    return false;
  }
  return true;
}
