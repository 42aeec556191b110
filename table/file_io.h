// The storage's one door to the operating system's file services.
//
// Every open, positioned read, positioned write and close of the table file
// goes through the function pointers of FileOps, and nothing else in the
// program calls them for the table. Tests replace single pointers to make
// the N-th write fail or to count system calls, then put kPosixFileOps back.
#ifndef NELVAS_TABLE_FILE_IO_H_
#define NELVAS_TABLE_FILE_IO_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

struct TableFileOps {
  // Opens an existing file; returns a descriptor or -1 with errno set.
  int (*Open)(const char* path, int flags);
  // Reads up to `count` bytes at `position`; the number read or -1 with errno.
  ssize_t (*ReadAt)(int file, void* buffer, size_t count, off_t position);
  // Writes `count` bytes at `position`; the number written or -1 with errno.
  ssize_t (*WriteAt)(int file, const void* buffer, size_t count, off_t position);
  // Closes the descriptor; 0 or -1 with errno.
  int (*Close)(int file);
};

// The plain POSIX services (open, pread, pwrite, close).
extern const TableFileOps kPosixFileOps;
// The services the storage uses; kPosixFileOps unless a test swapped them.
extern TableFileOps FileOps;

// Opens `path` for reading and writing, never creating it. Returns the
// descriptor, or -1 and the operating system's code in `status`.
int OpenTableFile(const char* path, int16_t& status);
// One positioned read of exactly `count` bytes: 0 on success, the
// operating system's code, 100 when fewer bytes came, 103 when `file` is
// not open.
int16_t ReadBytesAt(int file, uint8_t* buffer, size_t count, off_t position);
// One positioned write of `count` bytes: 0, the operating system's code,
// 101 when fewer bytes were stored, 103 when `file` is not open.
int16_t WriteBytesAt(int file, const uint8_t* buffer, size_t count, off_t position);
// Closes `file`: 0, the operating system's code, or 103 when not open.
int16_t CloseTableFile(int file);

#endif  // NELVAS_TABLE_FILE_IO_H_
