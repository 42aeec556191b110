// The run's table written into a file of its own beside the name, when a
// table replaced under the running trainer cannot be taken
// (shell/table_replacement.h). Every call goes through the file services'
// seam (FileOps in seam/file_ops.h).
#ifndef NELVAS_SHELL_TABLE_WRITING_H_
#define NELVAS_SHELL_TABLE_WRITING_H_

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

// Writes the bytes of `pieces` into a new file beside `path` with the
// permission bits `mode`: the first of "STEM-1.EXT", "STEM-2.EXT", ... that
// is not there. The name is taken exclusively (never a file that is there)
// and then filled by the one crash-safe replacement of files/file_replace.h.
// Its name goes to `written`. False, with `failure` in words and no new
// file left, when it could not be written.
bool WriteTableBeside(const std::string& path, mode_t mode, const std::vector<std::string_view>& pieces,
                      std::string& written, std::string& failure);

#endif  // NELVAS_SHELL_TABLE_WRITING_H_
