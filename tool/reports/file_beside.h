// Writing an output file of the table tool (history's SVG) whole or not at
// all: the bytes go to a fresh file beside the target, reach the disk, and
// are then renamed over it, so that an interrupted run leaves the old file
// or the new one and never writes into whatever the target name holds
// (a table, a FIFO, a device). Every call goes through the file services'
// seam (FileOps in seam/file_ops.h).
#ifndef NELVAS_TOOL_REPORTS_FILE_BESIDE_H_
#define NELVAS_TOOL_REPORTS_FILE_BESIDE_H_

#include <string>

// Puts `bytes` at `path`. A `path` that is a symbolic link gets the file it
// points to replaced, so that the link stays. Refused when `path` names
// something other than a regular file. True when the new file is in
// place; otherwise the old one is as it was, no fresh file is left, and
// `failure` says what went wrong.
bool WriteFileBeside(const std::string& path, const std::string& bytes, std::string& failure);

#endif  // NELVAS_TOOL_REPORTS_FILE_BESIDE_H_
