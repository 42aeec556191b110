/*
 * Puts counting wrappers in place of the read, write and close services; each passes its call to
 * the POSIX ones unless its count reaches the number planned in the shared Faults. InstallFaults
 * replaces the whole plan, so it comes before the calls to be counted; RemoveFaults puts the plain
 * services back.
 */
#include "tests/table/table_test_util.h"

FaultPlan Faults;

namespace {

ssize_t CountingRead(int file, void* buffer, size_t count, off_t position) {
  Faults.last_read_count = count;
  Faults.last_read_position = position;
  if (++Faults.reads == Faults.fail_read) {
    // The first half is really read: of 32 bytes asked for, 16 arrive.
    if (Faults.short_transfer) return kPosixFileOps.ReadAt(file, buffer, count / 2, position);
    errno = Faults.error;
    return -1;
  }
  return kPosixFileOps.ReadAt(file, buffer, count, position);
}

ssize_t CountingWrite(int file, const void* buffer, size_t count, off_t position) {
  Faults.last_write_count = count;
  Faults.last_write_position = position;
  if (++Faults.writes == Faults.fail_write) {
    if (Faults.short_transfer) return kPosixFileOps.WriteAt(file, buffer, count / 2, position);
    errno = Faults.error;
    return -1;
  }
  return kPosixFileOps.WriteAt(file, buffer, count, position);
}

int CountingClose(int file) {
  // Closes for real before reporting a planned failure, so no descriptor leaks.
  const int result = kPosixFileOps.Close(file);
  if (++Faults.closes == Faults.fail_close) {
    errno = Faults.error;
    return -1;
  }
  return result;
}

}  // namespace

void InstallFaults(const FaultPlan& plan) {
  Faults = plan;
  const auto clock = FileOps.Now;  // a stopped clock stays stopped
  FileOps = kPosixFileOps;
  FileOps.Now = clock;
  FileOps.ReadAt = CountingRead;
  FileOps.WriteAt = CountingWrite;
  FileOps.Close = CountingClose;
}

void RemoveFaults() {
  const auto clock = FileOps.Now;
  FileOps = kPosixFileOps;
  FileOps.Now = clock;
}
