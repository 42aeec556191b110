// The table file read and written through the file services of
// seam/file_ops.h: opened only as a regular file and locked, every outcome
// a status of the storage (0, the operating system's code, or one of the
// storage's own). These calls take a bare descriptor and watch nothing; a
// handle's reads and writes go through its watch (table/table_lock.h,
// ReadTableBytes and WriteTableBytes in table/table_internal.h).
#ifndef NELVAS_TABLE_TABLE_IO_H_
#define NELVAS_TABLE_TABLE_IO_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "seam/file_ops.h"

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
// A positioned read of up to `count` bytes, in as many reads as a long one
// needs; `got` is the number that came. 0, the operating system's code,
// or 103: fewer bytes (the file's end) are no failure.
int16_t ReadSomeBytesAt(int file, uint8_t* buffer, size_t count, off_t position, size_t& got);
// One positioned write of `count` bytes: 0, the operating system's code,
// 101 when fewer bytes were stored, 103 when `file` is not open.
int16_t WriteBytesAt(int file, const uint8_t* buffer, size_t count, off_t position);
// The same write, telling in `written` how many bytes were stored, also
// when it reports a failure: a block of records cut short keeps the whole
// records before the cut.
int16_t WriteSomeBytesAt(int file, const uint8_t* buffer, size_t count, off_t position, size_t& written);
// Closes `file`: 0, the operating system's code, or 103 when not open.
int16_t CloseTableFile(int file);
// The operating system's code in errno as a status; one that would read as
// the storage's own is reported as EIO.
int16_t StatusOfErrno();

#endif  // NELVAS_TABLE_TABLE_IO_H_
