// The operating system's raw file calls, one table of function pointers
// beneath the file services of seam/file_ops.h, as SQLite keeps its
// aSyscall[] beneath its robust_* calls: each entry makes its call once and
// gives its result and errno as the system does. The asking again when a
// signal interrupts a call (EINTR) lives above this table, in the file
// services, so that a test that replaces one raw call here (to make it
// report EINTR, say) still has that retry at work above it.
#ifndef NELVAS_SEAM_SYSTEM_CALLS_H_
#define NELVAS_SEAM_SYSTEM_CALLS_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

struct SystemCalls {
  int (*Open)(const char* path, int flags, mode_t mode);                    // open
  ssize_t (*ReadAt)(int file, void* buffer, size_t count, off_t position);  // pread
  ssize_t (*WriteAt)(int file, const void* buffer, size_t count, off_t position);  // pwrite
  int (*Stat)(int file, struct stat* status);                               // fstat
  int (*StatPath)(const char* path, struct stat* status);                   // stat
  int (*Lock)(int file, int operation);                                     // flock
  int (*Sync)(int file);                                                    // fsync
  int (*Rename)(const char* from, const char* to);                          // rename
  int (*Unlink)(const char* path);                                          // unlink
  ssize_t (*Write)(int file, const void* buffer, size_t count);             // write
  int (*ChangeOwner)(int file, uid_t owner, gid_t group);                   // fchown
  int (*ChangeMode)(int file, mode_t mode);                                 // fchmod
  ssize_t (*Read)(int file, void* buffer, size_t count);                    // read
  // renameat2 with RENAME_EXCHANGE where the system has it; elsewhere -1
  // with ENOSYS.
  int (*Exchange)(const char* from, const char* to);
  int (*Close)(int file);                                                   // close
  char* (*ResolvePath)(const char* path, char* resolved);                   // realpath
  int (*MakeDirectory)(const char* path, mode_t mode);                      // mkdir
  // sync_file_range with SYNC_FILE_RANGE_WRITE over the whole file where the
  // system has it; elsewhere 0, doing nothing.
  int (*StartWriteback)(int file);
};

// The system's own calls.
extern const SystemCalls kPosixSystemCalls;
// The calls the file services make; kPosixSystemCalls unless a test swapped one.
extern SystemCalls Syscalls;

#endif  // NELVAS_SEAM_SYSTEM_CALLS_H_
