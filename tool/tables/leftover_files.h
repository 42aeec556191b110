// The new files that rewrites of a table create beside it, and those that
// killed rewrites leave behind.
//
// delete, pack and dedupe write the new table whole to a hidden file in
// the table's directory, ".<name>.new-<pid>-<n>", and rename it over the
// table. A rewrite that is killed before the rename leaves that file, as
// large as the table. The next rewrite removes those whose process has
// ended; check names every one it sees.
#ifndef NELVAS_TOOL_TABLES_LEFTOVER_FILES_H_
#define NELVAS_TOOL_TABLES_LEFTOVER_FILES_H_

#include <sys/types.h>

#include <string>
#include <vector>

// The file that the name `path` (of a table, or of an output file) leads
// to once symbolic links are followed, through the file services; `path`
// itself when that cannot be found out. The new files lie beside it.
std::string FileBehind(const std::string& path);

// The directory that `path` lies in: "." for a bare name.
std::string DirectoryOf(const std::string& path);
// The directory part of `path` with its slash, "" for a bare name: what a
// name relative to that directory is joined to.
std::string DirectoryPrefixOf(const std::string& path);

// The name of the `n`-th new file that process `process` tries beside the
// table file `path`.
std::string NewFileName(const std::string& path, pid_t process, int n);

// Creates this process's first free new file beside `path`, exclusively
// and never through a symbolic link, with permission bits `mode`: never a
// file that was there before. Its descriptor, or -1 with errno set; `fresh`
// is the name created or last tried.
int CreateNewFileBeside(const std::string& path, mode_t mode, std::string& fresh);

// A new file of a rewrite found beside a table.
struct LeftoverFile {
  std::string Path;   // its path, in the directory of the table file
  pid_t Process;      // the process that created it, from its name
  bool ProcessEnded;  // whether that process has ended: nobody writes the file any more
};
// The new files of rewrites of the table file `path` (FileBehind)
// that lie beside it, by name; none when the directory cannot be read.
std::vector<LeftoverFile> LeftoverFiles(const std::string& path);

#endif  // NELVAS_TOOL_TABLES_LEFTOVER_FILES_H_
