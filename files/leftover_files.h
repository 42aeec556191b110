// The new files that replacements of a file create beside it, and those
// that killed replacements leave behind.
//
// Every file the programs replace whole (a table rewritten by delete, pack,
// dedupe or merge, history's picture, the trainer's progress file) is
// first written to a hidden file in its directory, ".<name>.new-<n>", and
// renamed over it (files/file_replace.h); its writer holds the file's lock
// meanwhile. A writer killed before the rename leaves that file, as large
// as what it wrote, and unlocked. The next replacement of the same file
// (and pack and dedupe when they find nothing to change) removes it; check
// names every one it sees beside a table.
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

// The names a new file beside `path` can have: ".<name>.new-0" to
// ".<name>.new-7". So few, that a look for leftovers asks for each by name
// instead of reading a directory that may hold thousands of files; enough
// for as many writers of one file at once as ever end together.
constexpr int kNewFileSlots = 8;

// The name of new file `slot` beside the file `path`.
std::string NewFileName(const std::string& path, int slot);

// Creates the first free new file beside `path`, exclusively and never
// through a symbolic link, with permission bits `mode`, and takes its lock
// (flock), which it holds until it is closed: the sign to every other
// program that a writer is at work on it. Never a file that was there
// before. Its descriptor, or -1 with errno set (EEXIST when every name is
// taken); `fresh` is the name created or last tried.
int CreateNewFileBeside(const std::string& path, mode_t mode, std::string& fresh);

// A new file of a replacement found beside the file it replaces.
struct LeftoverFile {
  std::string Path;  // its path, in the directory of the file it replaces
  bool WriterEnded;  // whether its writer has ended (nobody holds its lock):
                     // the remains of a writer that was killed
};
// The new files of replacements of the file `path` (FileBehind) that lie
// beside it, each looked for by its name. A name held by something other
// than such a file (a link, a directory, a file with a second name) is
// none of them, and is never touched.
std::vector<LeftoverFile> LeftoverFiles(const std::string& path);

// Removes the new files beside `path` whose writer has ended. Every
// writer of a replaced file does so first, so that a kill leaves at most
// one file until the next replacement of the same file.
void RemoveLeftoverFiles(const std::string& path);

#endif  // NELVAS_FILES_LEFTOVER_FILES_H_
