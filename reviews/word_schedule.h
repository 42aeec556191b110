// Each word's schedule, for the table tool's due and the trainer's due
// drill: the pairs of a table, the memory of each pair in each direction
// from the review log (reviews/memory_model.h), and the words due on a day.
//
// A pair is known by its two words as the log names them, never by its
// record number; pairs with the same two words share their reviews. The
// log's reviews are applied in the log's order. A pair's first review is
// its first ever when it stood on level 0 or 1 before it; a pair that had
// climbed higher before the log began starts from the estimate of its level.
//
// The estimate, for a pair on level k of 1 to 9 without reviews in a
// direction: stability 2^(k-1) days (the days between drills that the level
// stands for, at which recall is still 90%), the difficulty of a first
// "Good", and as its last review the day the journal's last drill of level
// k in that direction began. With no such drill in the journal the pair is
// due today, its recall taken as the desired retention. A pair on level 0
// is new and never due, whatever the log says of it.
#ifndef NELVAS_REVIEWS_WORD_SCHEDULE_H_
#define NELVAS_REVIEWS_WORD_SCHEDULE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reviews/memory_model.h"
#include "reviews/review_line.h"

constexpr int kScheduleLevels = 10;

// One pair of the table.
// Its words lie in the schedule's WordsBytes, once for all pairs that
// share them, so that a hundred thousand pairs cost no allocation each.
struct ScheduledPair {
  int32_t Record;            // record number, from 1
  uint32_t WordsAt;          // where its words begin in WordsBytes: the Esperanto word, a tab and the German
                             // word, each escaped as the log writes it
  uint32_t WordsLength;      // their bytes
  uint32_t EsperantoLength;  // the bytes before the tab
  int8_t Levels[3];          // [1] D->E, [2] E->D, 0 to 9; -1 for a level that is no number 0 to 9
};

// How a word's memory came about.
enum class MemorySource : uint8_t {
  kNew,        // level 0 (or no level): never due
  kReviewed,   // from the review log
  kEstimated,  // from its level and the journal
};

// What is known of one word in one direction.
struct ScheduledWord {
  WordMemory Memory;      // stability, difficulty, last review, due day
  MemorySource Source;    // where it came from
};


// A slot of the look-up of words: where a pair of words lies in
// WordsBytes and the first pair that holds them.
struct WordsSlot {
  uint32_t Tag = 0;     // the high half of the words' hash
  int32_t Pair = -1;    // the first pair with these words; -1 for a free slot
  uint32_t Offset = 0;  // where the words begin in WordsBytes
  uint32_t Length = 0;  // their bytes
};

// The pairs of a table and their words' memory.
struct WordSchedule {
  MemoryModel Model;                  // the memory model and the desired retention
  CodePage Page;                      // the code page of the table's words
  std::vector<ScheduledPair> Pairs;   // in record order
  std::vector<ScheduledWord> Words;   // two per pair: [2 * pair + direction - 1]
  // Per word as Words, once a review was applied to one (PrepareForReviews):
  // what its memory was before its last review.
  std::vector<MemoryBefore> Before;
  std::vector<int32_t> SameWords;     // per pair, the next pair with the same words, -1 for none
  // The first pair of each pair of words, found by the words' hash: open
  // addressing in one array, at most half full, the words compared where
  // they lie side by side in WordsBytes, so that a look-up for each of a
  // million log lines costs two reads of memory.
  std::vector<WordsSlot> FirstOfWords;
  std::string WordsBytes;             // the words of every pair, one after the other, in the pairs' order
  size_t WordsFound = 0;              // slots in use
  std::vector<int32_t> FirstPairs;    // the first pair of each distinct pair of words, in the pairs' order
  // The pairs are added as they come, and only linked to those with the
  // same words (SameWords, FirstPairs) and found by their words
  // (FirstOfWords) once that is needed: a checkpoint that holds the
  // table's words in its order shows the pairs distinct without a look-up
  // of each (TakeCheckpointWords), and a log read from it may have no line
  // to look up.
  bool PairsLinked = false;  // whether SameWords and FirstPairs are of every pair added
  bool LookUpBuilt = false;  // whether FirstOfWords finds the words of every pair added
};

// The words of `pair` as the log writes them: Esperanto, a tab, German.
std::string_view WordsOfPair(const WordSchedule& schedule, const ScheduledPair& pair);
// The Esperanto word and the German word of `pair`, escaped.
std::string_view EsperantoOfPair(const WordSchedule& schedule, const ScheduledPair& pair);
std::string_view GermanOfPair(const WordSchedule& schedule, const ScheduledPair& pair);

// Starts a schedule for `model`, of a table whose words are in `page`.
void StartSchedule(WordSchedule& schedule, const MemoryModel& model, CodePage page = CodePage::kCodePage437);
// Adds the next pair of the table: its stored words (code page 437, with
// the blanks that fill their fields) and levels.
void AddScheduledPair(WordSchedule& schedule, int32_t record, std::string_view stored_esperanto,
                      std::string_view stored_german, int level_de, int level_ed);
// Links the pairs added to those with the same words and builds the
// look-up of their words, where not yet done: before SameWords,
// FirstPairs, PairOfWords or PairOfReview are used.
void IndexScheduledPairs(WordSchedule& schedule);
// The first pair with `words` (escaped, a tab between them, as the log
// writes them), -1 when the table holds none. After IndexScheduledPairs.
int32_t PairOfWords(const WordSchedule& schedule, std::string_view words);
// The first pair with the words of a review line, -1 when the table holds none.
int32_t PairOfReview(const WordSchedule& schedule, const ReviewFields& review);
// Makes room for what the memories were before their last review: once,
// before reviews are applied side by side.
void PrepareForReviews(WordSchedule& schedule);
// What the memory of word `index` of Words was before its last review;
// nothing for a memory that came from a checkpoint with its due day.
const MemoryBefore& BeforeOfWord(const WordSchedule& schedule, size_t index);
// Applies a review (right or wrong on `day`, from `level_before`) to the
// pairs with the words of `first_pair`, the first of them.
void ApplyReviewToPairs(WordSchedule& schedule, int32_t first_pair, int direction, int64_t day, bool right,
                        int level_before);
// Applies one review line, read from the log of this table, to the pairs
// with its words; false when the table holds no such pair.
bool ApplyLoggedReview(WordSchedule& schedule, const ReviewFields& review);
// The last day a drill of each level began, per direction ([1], [2]) and
// level, from the journal; kNoDay where none did.
struct LevelDrillDays {
  int64_t Days[3][kScheduleLevels];
};
LevelDrillDays NoLevelDrills();
// Settles the due day of every reviewed word, gives every word above level
// 0 without reviews its estimate, and marks level 0 new. Call once, after
// the last review.
void FinishSchedule(WordSchedule& schedule, const LevelDrillDays& drills, int64_t today);

// A word due, or coming due.
struct DueWord {
  double Recall;      // the predicted recall on the day asked for
  int64_t DueDay;     // the day it fell due (the day asked for, for an estimate without a drill)
  int32_t Record;     // its pair's record number
  int32_t Pair;       // index into Pairs
  int8_t Direction;   // 1 or 2
};
// The words due on or before `day`, lowest predicted recall (most overdue)
// first; ties by due day, then record, then direction.
std::vector<DueWord> WordsDueBy(const WordSchedule& schedule, int64_t day);
// The same words in no order, for a caller that wants only the first few
// of them (a heap by MoreOverdue costs less than sorting them all).
std::vector<DueWord> WordsDueUnsorted(const WordSchedule& schedule, int64_t day);
// Whether `a` comes before `b` in WordsDueBy's order.
bool MoreOverdue(const DueWord& a, const DueWord& b);
// The word of `pair` in `direction`.
const ScheduledWord& WordOf(const WordSchedule& schedule, int32_t pair, int direction);

#endif  // NELVAS_REVIEWS_WORD_SCHEDULE_H_
