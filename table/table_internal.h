// What the storage's own files share and callers never see: the named
// offsets of the file layout, the one header area, the position arithmetic
// and the steps that several operations take.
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

// The 32 header bytes as read at opening, and again by CloseTable; each
// thread has its own, as it has its own TableStatus.
extern constinit thread_local uint8_t HeaderArea[kHeaderSize];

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

// Reads record k's window into the record buffer (zero-filled first, so a
// short read leaves no stale bytes) and returns the read's status.
int16_t LoadRecord(WordTable& table, int32_t k);

// The number that a numeric field's text holds: leading blanks skipped,
// then the whole rest a decimal number; anything else gives 0.
double ParseFieldNumber(std::string_view text);

// `number` in fixed-point form with `decimals` digits after the point
// (at most 11), halves rounded away from zero, right-aligned with blanks
// to `width`; longer when the number needs more characters.
std::string FormatFixedPoint(double number, int decimals, int width);

#endif  // NELVAS_TABLE_TABLE_INTERNAL_H_
