// Replacing a whole file crash-safely: the one way every program here
// writes a file anew (a table rewritten by delete, pack, dedupe or merge,
// history's picture, the trainer's progress file), with one durability
// policy.
//
// A file cannot be rewritten in place without a moment in which it is
// neither the old one nor the new one. Instead the new bytes go to a file
// of their own in the same directory (created exclusively, never over
// another file, files/leftover_files.h), reach the disk, get the old
// file's owner and permissions, and the new file is then renamed over the
// old one; the directory is synced so that the rename lasts. A crash
// before the rename leaves the old file (and at worst the new one beside
// it, which the next replacement removes once its process has ended), one
// after it the new file.
//
// Every call goes through the file services' seam (FileOps in
// seam/file_ops.h), which tests swap to make a call fail.
#ifndef NELVAS_FILES_FILE_REPLACE_H_
#define NELVAS_FILES_FILE_REPLACE_H_

#include <string>
#include <string_view>
#include <vector>

// What became of a replacement.
enum class ReplaceOutcome {
  kReplaced,            // the new file is in place and its directory synced
  kNotReplaced,         // the old file is as it was; no new file is left
  kReplacedNotDurable,  // the new file is in place, but the directory's sync
                        // failed: a power cut soon after may bring the old one back
};

// What is replaced, and how the caller holds it.
struct FileReplacement {
  std::string Path;  // the name to replace; a symbolic link is followed, so
                     // that the link stays and leads to the new file
  // The old file, open and locked by the caller, or -1 for a file that
  // nobody locks (a picture, the progress file). With a locked file, the
  // name must still lead to it just before the rename, since a program
  // that takes no lock may have replaced or removed it meanwhile; and a
  // locked file with a second name (a hard link) is refused, since the
  // rename would leave that name with the old bytes.
  int LockedFile = -1;
  const char* What = "file";  // what the file is in a failure's words: "table", "file"
};

// Replaces the file of `replacement` by the bytes of `pieces`, one after
// another. The new file gets the owner, group and permission bits of the
// old one (of the locked file, or of what the name leads to when that is a
// regular file); a file that is new gets those the process gives any new
// file. `failure` says what went wrong unless the outcome is kReplaced.
ReplaceOutcome ReplaceFile(const FileReplacement& replacement, const std::vector<std::string_view>& pieces,
                           std::string& failure);

// Syncs the directory that `path` lies in, so that a name just made or
// renamed there lasts: 0, or the errno of the step that failed.
int SyncDirectoryOf(const std::string& path);

// Whether the name `path` leads to the open `file`: the same device and
// inode, and the file still has a name. False with `error` 0 when it does
// not (also when the name is gone), false with the errno of a status call
// that failed.
bool NameLeadsToFile(const char* path, int file, int& error);

#endif  // NELVAS_FILES_FILE_REPLACE_H_
