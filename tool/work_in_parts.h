// A long job split into parts that run side by side on the processors:
// the checking of a word list of tens of thousands of lines, the walk over
// a table of as many records, the reading of a journal of years, where
// each line or record is judged on its own.
//
// The parts share nothing but what they read; each writes only its own
// result, which the caller joins in order afterwards, so the result is the
// same however many parts ran, and on however many threads.
#ifndef NELVAS_TOOL_WORK_IN_PARTS_H_
#define NELVAS_TOOL_WORK_IN_PARTS_H_

#include <cstddef>
#include <functional>

// The items [First, End) of one part.
struct PartRange {
  size_t First;
  size_t End;
};

// How many parts `items` items are worth: one per processor that the
// process may run on, at most four
// (beyond that the joining and the memory, not the work, set the pace),
// and no part of fewer than `least_per_part` items, as starting a thread
// costs as much as judging some hundred lines. 1 for a short job.
size_t PartsFor(size_t items, size_t least_per_part);

// Part `part` of `parts` of the items [first, end): as long as the others,
// give or take one.
PartRange NthPart(size_t first, size_t end, size_t parts, size_t part);

// Runs work(0) .. work(parts - 1) and returns when all have ended: each but
// the last on a thread of its own, the last on the calling thread. A thread
// that cannot be started (a limit on processes) leaves its part to the
// calling thread, so the work is done in any case.
void RunParts(size_t parts, const std::function<void(size_t)>& work);

#endif  // NELVAS_TOOL_WORK_IN_PARTS_H_
