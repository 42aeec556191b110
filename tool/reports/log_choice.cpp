/*
 * Lists the paths a log may have, then walks them in order. The caller's `read` does the reading,
 * and its verdict alone steers the walk.
 */
#include "tool/reports/log_choice.h"

#include "files/leftover_files.h"
#include "tool/standard_output.h"

std::vector<std::string> LogCandidates(const std::string& named, const char* file_name, const std::string& table_path) {
  if (!named.empty()) return {named};
  std::vector<std::string> candidates{file_name};
  const std::string beside = DirectoryPrefixOf(table_path) + file_name;
  if (beside != candidates[0] && !IsSameFile(beside, candidates[0])) candidates.push_back(beside);
  return candidates;
}

std::string ChooseLog(const std::vector<std::string>& candidates, const std::function<LogTry(const std::string&)>& read,
                      bool& refused) {
  refused = false;
  std::string first_read;
  for (const std::string& candidate : candidates) {
    switch (read(candidate)) {
      case LogTry::kLinesOfTable: return candidate;
      case LogTry::kNoneOfTable:
        // Only the first such log is kept, as the fallback; the search goes on for one with lines
        // of the table.
        if (first_read.empty()) first_read = candidate;
        break;
      case LogTry::kMissing: break;
      // A refusal ends the search at once, even when an earlier candidate was read.
      case LogTry::kRefused: refused = true; return candidate;
    }
  }
  return first_read;
}
