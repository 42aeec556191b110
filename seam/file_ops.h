// The one door to the operating system's file services and its clock, for
// the table file, the table tool's new and rewritten tables, the word lists
// it reads and the pictures it writes, the trainer's progress file and its
// session journal. It knows nothing of tables: the table's own reading and
// writing through it, with its watch of the file and its status codes, is
// table/table_io.h.
//
// Every open, create, read and write, append, status, lock, sync, rename,
// unlink, change of owner or mode, resolution of a path and close of those
// files, and every reading of the clock, goes through the function
// pointers of FileOps, and nothing else in the program calls them for
// these files. Tests replace single pointers to make the N-th call fail or
// to count system calls, then put kPosixFileOps back.
#ifndef NELVAS_SEAM_FILE_OPS_H_
#define NELVAS_SEAM_FILE_OPS_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

struct FileServices {
  // Opens an existing file; returns a descriptor or -1 with errno set.
  int (*Open)(const char* path, int flags);
  // Opens with O_CREAT among `flags`, giving a new file `mode`; as Open.
  int (*Create)(const char* path, int flags, mode_t mode);
  // Reads up to `count` bytes at `position`; the number read or -1 with errno.
  ssize_t (*ReadAt)(int file, void* buffer, size_t count, off_t position);
  // Writes `count` bytes at `position`; the number written or -1 with errno.
  ssize_t (*WriteAt)(int file, const void* buffer, size_t count, off_t position);
  // Closes the descriptor; 0 or -1 with errno.
  int (*Close)(int file);
  // The status of an open file (fstat); 0 or -1 with errno.
  int (*Stat)(int file, struct stat* status);
  // The status of the file a path names (stat); 0 or -1 with errno.
  int (*StatPath)(const char* path, struct stat* status);
  // Takes or drops an advisory lock (flock `operation`); 0 or -1 with errno.
  int (*Lock)(int file, int operation);
  // Brings the file's bytes to the disk (fsync); 0 or -1 with errno.
  int (*Sync)(int file);
  // Renames `from` over `to`; 0 or -1 with errno.
  int (*Rename)(const char* from, const char* to);
  // Removes the name `path`; 0 or -1 with errno.
  int (*Unlink)(const char* path);
  // Writes `count` bytes at the end of a file opened with O_APPEND (write);
  // the number written or -1 with errno. One call, never split.
  ssize_t (*Append)(int file, const void* buffer, size_t count);
  // Gives the open file `owner` and `group` (fchown); 0 or -1 with errno.
  int (*ChangeOwner)(int file, uid_t owner, gid_t group);
  // Gives the open file the permission bits `mode` (fchmod); 0 or -1 with errno.
  int (*ChangeMode)(int file, mode_t mode);
  // The absolute path of `path` with every symbolic link followed, written
  // to `resolved` of PATH_MAX bytes (realpath); `resolved` or nullptr with errno.
  char* (*ResolvePath)(const char* path, char* resolved);
  // The wall clock: seconds since the epoch (time). The one reading of the
  // time of day, so that a test can fix any date (seam/clock.h).
  int64_t (*Now)();
  // Reads up to `count` bytes from where the file stands (read), for a
  // stream such as standard input; the number read, 0 at its end, or -1
  // with errno.
  ssize_t (*Read)(int file, void* buffer, size_t count);
  // Swaps the files that the names `from` and `to` lead to, both staying in
  // place (renameat2 with RENAME_EXCHANGE); 0 or -1 with errno, ENOSYS or
  // EINVAL where the system or the file system cannot swap.
  int (*Exchange)(const char* from, const char* to);
  // Makes the directory `path` with permission bits `mode` (mkdir); 0 or
  // -1 with errno, EEXIST when something stands there already.
  int (*MakeDirectory)(const char* path, mode_t mode);
  // Starts writing the file's changed bytes to the disk and returns without
  // waiting for them (sync_file_range, SYNC_FILE_RANGE_WRITE): the disk then
  // works while the program goes on, and the Sync that must follow waits
  // less. No promise of durability at all; 0 or -1 with errno.
  int (*StartWriteback)(int file);
};

// The plain POSIX services (open, pread, pwrite, close, fstat, stat, flock,
// fsync, rename, unlink, write, fchown, fchmod, realpath, time, read,
// renameat2, mkdir, sync_file_range), each but close, realpath and time asked again when a signal
// interrupts it. The calls themselves go through the raw table Syscalls
// (seam/system_calls.h), beneath the asking again.
extern const FileServices kPosixFileOps;
// The services the program uses; kPosixFileOps unless a test swapped them.
extern FileServices FileOps;

// Writes all `count` bytes from `position` on, in as many writes as the
// system needs: 0, or the operating system's code (EIO when a write
// stored nothing). For files the storage does not watch.
int WriteWholeAt(int file, const void* buffer, size_t count, off_t position);

#endif  // NELVAS_SEAM_FILE_OPS_H_
