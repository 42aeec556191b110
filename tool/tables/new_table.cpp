// nelvas-table new: creates an empty word table.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "seam/file_ops.h"
#include "table/word_table.h"
#include "text/text_conversion.h"
#include "tool/command_line.h"
#include "tool/access/table_writer.h"
#include "tool/access/word_table_defaults.h"
#include "tool/tool_commands.h"

namespace {

// The trainer's screens show a word on one row of 80 columns, and a word
// that fills all 80 makes the terminal wrap to the next row: listing,
// look-up and the drills then lose lines off the top.
constexpr int kWidestWord = 79;
// The widest field the file format holds, for telling a too-wide width from a wrong one.
constexpr int kWidestField = 254;

constexpr const char* kNewHelp =
    "Usage: nelvas-table new FILE [--width N]\n"
    "Creates FILE as an empty word table for the trainer: the Esperanto word in\n"
    "F1 and the German word in F2, each N characters wide (default 40, at most\n"
    "79), and the levels in F12 (German to Esperanto) and F21 (Esperanto to\n"
    "German). \".dbf\" is added to a FILE without a \".\". An existing file is\n"
    "never overwritten.\n";

// What the file already at `path` is, when that tells the learner what to
// do: an empty file is what a new killed before its write leaves (create,
// then write), and it blocks the name until it is removed.
std::string WhatTheFileIs(const std::string& path) {
  struct stat status {};
  if (FileOps.StatPath(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != 0) return "";
  return " as an empty file (what a new that was stopped before it wrote the table leaves; nothing is lost by "
         "removing it: rm \"" + PrintableUtf8(path) + "\")";
}

}  // namespace

int RunNew(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed =
      ReadCommandLine(arguments, {"new", kNewHelp, {{"width", true}}, 1, "give exactly one FILE"});
  if (parsed.Ended) return parsed.ExitCode;
  int width = kDefaultWordWidth;
  if (HasOption(parsed, "width") && !ReadWholeNumber(OptionValue(parsed, "width"), 1, kWidestWord, width)) {
    int wide = 0;
    if (ReadWholeNumber(OptionValue(parsed, "width"), kWidestWord + 1, kWidestField, wide)) {
      return ReportUsageError("new", "the width " + std::to_string(wide) + " is too wide: the trainer shows a word on "
                                     "one row of 80 columns, and a word of more than " + std::to_string(kWidestWord) +
                                     " characters takes two; the width must be a whole number from 1 to " +
                                     std::to_string(kWidestWord));
    }
    return ReportUsageError("new", "the width must be a whole number from 1 to " + std::to_string(kWidestWord));
  }
  const std::string path = TableFileName(parsed.Operands[0]);
  int sync_error = 0;
  const int error = CreateTableFile(path, EmptyWordTableBytes(width, TodaysDate()), &sync_error);
  if (error == EEXIST) {
    ReportError(path + " already exists" + WhatTheFileIs(path) + "; it is left as it is");
    return kExitFileError;
  }
  if (error != 0) {
    ReportError("cannot create " + path + ": " + DescribeError(error));
    return kExitFileError;
  }
  std::printf("created %s: an empty word table, words up to %s\n", PrintableUtf8(path).c_str(),
              CountOf(width, "character").c_str());
  if (sync_error != 0) {
    ReportError(path + " is created, but a power cut soon may undo it: it could not be brought to the disk: " +
                DescribeError(sync_error));
    return kExitNotDurable;
  }
  return kExitSuccess;
}
