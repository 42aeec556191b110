// Which words the due drill asks: the words of the run's table due today by
// their memory (reviews/word_schedule.h), from the review log and the
// journal in the working directory, most overdue (lowest predicted recall)
// first. A pair is asked in one direction a day: its other direction comes
// only after every other word due, and not at all when the pair was asked
// today in the other direction already, unless nothing else is due.
#ifndef NELVAS_DRILLS_DUE_WORDS_H_
#define NELVAS_DRILLS_DUE_WORDS_H_

#include <cstdint>
#include <vector>

// One word to ask.
struct DueQuestion {
  uint16_t Record;  // its record in TheTable
  int Direction;    // 1 or 2
};

// The words due on `today` (days since 1970-01-01), at most `most`, in the
// order to ask them. A log that cannot be read leaves the words to their
// levels' estimates; ReviewNotes.ReadProblem then says why.
std::vector<DueQuestion> ChooseDueWords(int most, int64_t today);

#endif  // NELVAS_DRILLS_DUE_WORDS_H_
