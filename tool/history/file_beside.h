// Writing an output file of the table tool (history's SVG) whole or not at
// all, as every file is replaced (files/file_replace.h): the bytes go to a
// fresh file beside the target, reach the disk, and are then renamed over
// it, the directory synced, so that an interrupted run leaves the old file
// or the new one and never writes into whatever the target name holds
// (a table, a FIFO, a device).
#ifndef NELVAS_TOOL_HISTORY_FILE_BESIDE_H_
#define NELVAS_TOOL_HISTORY_FILE_BESIDE_H_

#include <string>

// What became of an output file.
enum class FileBesideOutcome {
  kWritten,            // the new file is in place and its directory synced
  kWrittenNotDurable,  // in place, but its directory could not be synced
  kNotWritten,         // the old file, if any, is as it was; no fresh file is left
};

// Puts `bytes` at `path`. A `path` that is a symbolic link gets the file it
// points to replaced, so that the link stays. Refused when `path` names
// something other than a regular file. `failure` says what went wrong
// unless the outcome is kWritten.
FileBesideOutcome WriteFileBeside(const std::string& path, const std::string& bytes, std::string& failure);

#endif  // NELVAS_TOOL_HISTORY_FILE_BESIDE_H_
