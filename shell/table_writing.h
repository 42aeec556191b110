// The run's table written whole into a file of its own, for a table
// replaced under the running trainer (shell/table_replacement.h): the
// merged table over the name, crash-safe, or the run's table beside the
// name when the new file cannot be taken. Every call goes through the
// file services' seam (FileOps in seam/file_ops.h).
#ifndef NELVAS_SHELL_TABLE_WRITING_H_
#define NELVAS_SHELL_TABLE_WRITING_H_

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

// Replaces the table file `path`, whose file the run holds open and
// locked as `locked_file`, by the bytes of `pieces`, crash-safe: a new
// file beside it, synced, given the locked file's owner and mode, renamed
// over the name once the name still leads to the locked file, and the
// directory synced. False, with `failure` in words and the file at `path`
// as it was, when it could not be replaced.
bool ReplaceTableBytes(const std::string& path, int locked_file, const std::vector<std::string_view>& pieces,
                       std::string& failure);

// Writes the bytes of `pieces` into a new file beside `path` with the
// permission bits `mode`: the first of "STEM-1.EXT", "STEM-2.EXT", ... that
// is not there, created exclusively (never over a file that is there),
// synced with its directory. Its name goes to `written`. False, with
// `failure` in words and no new file left, when it could not be written.
bool WriteTableBeside(const std::string& path, mode_t mode, const std::vector<std::string_view>& pieces,
                      std::string& written, std::string& failure);

#endif  // NELVAS_SHELL_TABLE_WRITING_H_
