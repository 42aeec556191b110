// What the storage's own files share and callers never see: the named
// offsets of the file layout, the position arithmetic, the reads and
// writes through a handle's watch and the steps that several operations
// take.
#ifndef NELVAS_TABLE_TABLE_INTERNAL_H_
#define NELVAS_TABLE_TABLE_INTERNAL_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "table/header_fields.h"
#include "table/read_only_table.h"
#include "table/table_layout.h"
#include "table/word_table.h"

// File position of the window of record k. Computed in 64 bits so that a
// record count or number near the 32-bit limit never wraps a position back
// into the header or into other records.
inline off_t WindowPosition(const WordTable& table, int64_t k) { return RecordOffset(table, k) + 1; }

// `latest` becomes `code` when the step failed: an operation reports the
// last failure of its steps.
inline void KeepFailure(int16_t& latest, int16_t code) {
  if (code != 0) latest = code;
}

// Fills the handle's fields (the first 50), counts, date and positions
// from a layout as found, and gives it a record buffer; judges nothing.
void TakeLayout(WordTable& table, const FoundLayout& layout);

// Notes a failed write in WriteFailure, which stays set for the run.
void NoteWriteResult(int16_t code);

// Reads exactly `count` bytes of the handle's file at `position`: 0, the
// operating system's code, kShortRead, or the watch's fault when the file
// came up short because it was removed or shortened (noted in WriteFailure).
int16_t ReadTableBytes(WordTable& table, uint8_t* buffer, size_t count, off_t position);
// What ReadTableBytes reports of a read that delivered fewer bytes than
// asked: the watch's fault (noted in WriteFailure) or kShortRead.
int16_t ShortTableReadStatus(WordTable& table);
// Writes `count` bytes at `position` into the handle's file, once its watch
// allows (CheckTableFile): 0, the operating system's code, kShortWrite, or
// the watch's fault. `written` (when given) tells how many bytes were
// stored, also when a failure is reported.
int16_t WriteTableBytes(WordTable& table, const uint8_t* buffer, size_t count, off_t position,
                        size_t* written = nullptr);

// Reads record k's window into the record buffer (what a short or failed
// read did not deliver is zero, so it leaves no stale bytes) and returns
// the read's status, as ReadTableBytes reports it.
int16_t LoadRecord(WordTable& table, int32_t k);

// The number that a numeric field's text holds: leading blanks skipped,
// then the whole rest a decimal number; anything else gives 0.
double ParseFieldNumber(std::string_view text);

// `number` in fixed-point form with `decimals` digits after the point
// (at most 11), halves rounded away from zero, right-aligned with blanks
// to `width`; longer when the number needs more characters.
std::string FormatFixedPoint(double number, int decimals, int width);

#endif  // NELVAS_TABLE_TABLE_INTERNAL_H_
