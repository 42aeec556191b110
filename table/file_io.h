// The one door to the operating system's file services, for the table file,
// the table tool's new and rewritten tables, the trainer's progress file
// and its session journal.
//
// Every open, create, positioned read and write, append, status, lock,
// sync, rename, unlink, change of owner or mode, resolution of a path and
// close of those files goes through the function
// pointers of FileOps, and nothing else in the program calls them for
// these files. Tests replace single pointers to make the N-th call fail or
// to count system calls, then put kPosixFileOps back.
#ifndef NELVAS_TABLE_FILE_IO_H_
#define NELVAS_TABLE_FILE_IO_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TableFileOps {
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
  // The names in the directory `path`, "." and ".." left out, into `names`
  // (opendir, readdir); 0 or -1 with errno.
  int (*ListDirectory)(const char* path, std::vector<std::string>& names);
};

// The plain POSIX services (open, pread, pwrite, close, fstat, stat, flock,
// fsync, rename, unlink, write, fchown, fchmod, realpath, readdir), each
// but close, realpath and readdir asked again when a signal interrupts it.
extern const TableFileOps kPosixFileOps;
// The services the program uses; kPosixFileOps unless a test swapped them.
extern TableFileOps FileOps;

// The owner of one open descriptor: it closes it through FileOps when it
// goes out of scope, so that no path out of an opening leaves it open.
struct OwnedFile {
  int Descriptor = -1;  // the open file, -1 when none is held

  OwnedFile() = default;
  explicit OwnedFile(int descriptor) : Descriptor(descriptor) {}
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  OwnedFile(OwnedFile&& other) noexcept : Descriptor(other.Release()) {}
  OwnedFile& operator=(OwnedFile&& other) noexcept;
  ~OwnedFile() { Reset(); }

  // Hands the descriptor over to the caller, who closes it from now on.
  int Release();
  // Closes the descriptor now: 0, the operating system's code, or 103
  // when none is held.
  int16_t Reset();
};

// Opens `path` for reading and writing, never creating it, and takes the
// table's lock. Only a regular file is a table: anything else (a terminal,
// a FIFO, a device) is closed again unread, as kNotATable. Returns the
// descriptor and the file's `size` once locked, or -1 and the status in
// `status`.
//
// The lock is taken on the file that `path` named at the open. Another
// program that held the lock meanwhile may have renamed a new table over
// that name (a rewrite) and ended: the lock then holds a file that no name
// leads to, and a change made to it would be lost, or would put its old
// records back. So once locked, the name must still lead to the locked
// file (device and inode, at least one link); if it does not, the file is
// closed and `path` opened again.
int OpenTableFile(const char* path, uint64_t& size, int16_t& status);
// Whether `path` leads to the open `file`: the same device and inode, and
// the file still has a name. 0 when it does, kTableRemoved when it does
// not, or the code of a status call that failed.
int16_t CheckNameLeadsToFile(const char* path, int file);
// Opens `path` for reading only, without a lock, and refuses anything but
// a regular file as OpenTableFile does; `size` is the file's size.
int OpenTableForReading(const char* path, uint64_t& size, int16_t& status);
// One positioned read of exactly `count` bytes: 0 on success, the
// operating system's code, 100 when fewer bytes came, 103 when `file` is
// not open.
int16_t ReadBytesAt(int file, uint8_t* buffer, size_t count, off_t position);
// One positioned read of up to `count` bytes; `got` is the number that
// came. 0, the operating system's code, or 103: fewer bytes are no failure.
int16_t ReadSomeBytesAt(int file, uint8_t* buffer, size_t count, off_t position, size_t& got);
// One positioned write of `count` bytes: 0, the operating system's code,
// 101 when fewer bytes were stored, 103 when `file` is not open.
int16_t WriteBytesAt(int file, const uint8_t* buffer, size_t count, off_t position);
// Writes all `count` bytes from `position` on, in as many writes as the
// system needs: 0, or the operating system's code (EIO when a write
// stored nothing). For files the storage does not watch.
int WriteWholeAt(int file, const void* buffer, size_t count, off_t position);
// The same write, telling in `written` how many bytes were stored, also
// when it reports a failure: a block of records cut short keeps the whole
// records before the cut.
int16_t WriteSomeBytesAt(int file, const uint8_t* buffer, size_t count, off_t position, size_t& written);
// Closes `file`: 0, the operating system's code, or 103 when not open.
int16_t CloseTableFile(int file);
// The operating system's code in errno as a status; one that would read as
// the storage's own is reported as EIO.
int16_t StatusOfErrno();

#endif  // NELVAS_TABLE_FILE_IO_H_
