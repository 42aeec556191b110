// One run per table, and a watch on the table file while it is open.
//
// Two runs on one table would both append at the same place and overwrite
// each other's pairs. So the file layer takes an exclusive advisory lock
// (flock) on the table file as it opens it; a second trainer, or the table
// tool, then refuses the table instead of writing into it. The lock belongs
// to the open file: it ends when the file is closed, also when the process
// ends in any other way (killed, power cut), so no stale lock is left behind.
//
// While the file is open the file layer also watches that it still is the
// file it opened. A table removed (or replaced by renaming another file over
// it) takes the writes of the run into a file that no longer has a name, and
// one shortened by another program no longer holds the records the handle
// counts: writing on would leave a gap of zero bytes in it. Such a file takes
// no more writes, and the learner is told through WriteFailure. A file that
// grew beyond the table's records takes no more appends: another program
// appended a record there, which the next append would overwrite.
#ifndef NELVAS_TABLE_TABLE_LOCK_H_
#define NELVAS_TABLE_TABLE_LOCK_H_

#include <sys/types.h>

#include <cstdint>

#include "table/word_table.h"

// Takes the lock on `file`, just opened: 0, or kTableInUse when another
// open file holds the lock. On a file system that has no such locks the
// table is used unlocked rather than refused.
int16_t LockTableFile(int file);
// Whether another open file holds the lock of the table file `path` (a
// trainer drills it, or the table tool changes it): the file is opened for
// reading and the lock tried and dropped at once. False when nothing is
// there, or the file system has no such locks.
bool TableFileIsLocked(const char* path);
// Starts watching `file`, locked and `size` bytes long: the watch the
// handle that opened it keeps.
TableWatch WatchTableFile(int file, off_t size);
// Before a write through `watch`: 0 while its file is the file opened, at
// least as long as the storage has seen or made it; kTableRemoved or
// kTableShortened once it is not, and from then on for as long as it
// stays open. 0 when nothing is watched.
int16_t CheckTableFile(TableWatch& watch);
// The same look without noting what it saw, for reads that run side by
// side on one handle.
int16_t LookAtTableFile(const TableWatch& watch);
// Before an append to the watched file, whose own records and marker end
// at `own_end`: 0, or kTableGrown when the file is longer than that and
// than the storage has seen or made it, so that another program has
// written beyond the table's records since the opening. A file whose state
// cannot be seen is taken as it was.
int16_t CheckTableFileBeforeAppend(const TableWatch& watch, off_t own_end);
// After a write through `watch` that reached `end`: the file is at least that long.
void NoteTableFileExtent(TableWatch& watch, off_t end);
// Writes `count` bytes at `position` into `file`, once `watch` (on `file`,
// or watching nothing) allows (CheckTableFile): 0, the operating system's
// code, kShortWrite, or the watch's fault, with nothing written. `written`
// (when given) tells how many bytes were stored, also when a failure is
// reported. The one write of every change to an open table: a handle's
// (WordTable) and that of a command that mends a table no handle takes.
int16_t WriteWatchedBytes(int file, TableWatch& watch, const uint8_t* buffer, size_t count, off_t position,
                          size_t* written = nullptr);

#endif  // NELVAS_TABLE_TABLE_LOCK_H_
