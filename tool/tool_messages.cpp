// Messages that every subcommand writes the same way.
#include <cstdio>
#include <cstring>

#include "table/word_table.h"
#include "text/text_conversion.h"
#include "tool/tool_commands.h"

// The whole message is escaped: it names files and repeats arguments, and
// the program's own words hold no control character.
void ReportError(const std::string& message) {
  std::fprintf(stderr, "nelvas-table: %s\n", PrintableUtf8(message).c_str());
}

int ReportUsageError(const std::string& subcommand, const std::string& message) {
  ReportError(subcommand + ": " + message);
  std::fprintf(stderr, "Try \"nelvas-table %s --help\".\n", subcommand.c_str());
  return kExitUsage;
}

std::string DescribeError(int error) { return std::strerror(error); }

int ReportIfNotDurable(const std::string& path, int16_t sync_status) {
  if (sync_status == 0) return kExitSuccess;
  ReportError("the change to " + path + " is made, but a power cut soon may undo it: it could not be brought to the "
              "disk: " + DescribeTableStatus(sync_status));
  return kExitNotDurable;
}

std::string CountOf(int count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string CountWith(int count, const std::string& noun, const char* verb_for_one, const char* verb_for_more) {
  return CountOf(count, noun) + " " + (count == 1 ? verb_for_one : verb_for_more);
}
