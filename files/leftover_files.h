// The new files that replacements of a file create beside it, and those
// that killed replacements leave behind.
//
// Every file the programs replace whole (a table rewritten by delete, pack,
// dedupe or merge, history's picture, the trainer's progress file) is
// first written to a hidden file in its directory, ".<name>.new-<pid>-<n>",
// and renamed over it (files/file_replace.h). A writer killed before the
// rename leaves that file, as large as what it wrote. The next replacement
// of the same file removes those whose process has ended; check names
// every one it sees beside a table.
#ifndef NELVAS_FILES_LEFTOVER_FILES_H_
#define NELVAS_FILES_LEFTOVER_FILES_H_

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

// A new file of a replacement found beside the file it replaces.
struct LeftoverFile {
  std::string Path;   // its path, in the directory of the table file
  pid_t Process;      // the process that created it, from its name
  bool ProcessEnded;  // whether that process has ended: nobody writes the file any more
};
// The new files of replacements of the file `path` (FileBehind)
// that lie beside it, by name; none when the directory cannot be read.
std::vector<LeftoverFile> LeftoverFiles(const std::string& path);

// Removes the new files beside `path` whose process has ended, and with
// `own_too` this process's own: a caller that holds the file's lock knows
// that no replacement of its own is writing one. Another running process's
// file is left alone.
void RemoveLeftoverFiles(const std::string& path, bool own_too);

#endif  // NELVAS_FILES_LEFTOVER_FILES_H_
