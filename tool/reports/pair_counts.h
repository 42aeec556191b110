// The counts of a word table that stats shows and due weighs: words per
// level in each direction, as the trainer's main menu counts them, and the
// pairs that want the learner's attention.
#ifndef NELVAS_TOOL_REPORTS_PAIR_COUNTS_H_
#define NELVAS_TOOL_REPORTS_PAIR_COUNTS_H_

#include <cstdint>
#include <string>

#include "tool/access/table_image.h"

constexpr int kCountedLevels = 10;

struct PairCounts {
  uint32_t Levels[3][kCountedLevels] = {};  // [direction 1 D->E, 2 E->D][level]
  uint32_t NoLevel[3] = {};                 // records whose level is no number 0 to 9, per direction
  uint32_t Total = 0;                       // records
  uint32_t Blank = 0;                       // pairs with both words blank
  uint32_t Duplicate = 0;                   // pairs with the same words as an earlier pair
  uint32_t Deleted = 0;                     // records flagged deleted, which the trainer asks all the same
};

// Counts every record of the word table `name` (stats), record by record,
// the table never read whole. Returns 0, or the exit code after the reason
// went to standard error; `path` gets the table's file name.
int CountPairsOfTable(const std::string& name, const char* subcommand, std::string& path, PairCounts& counts);
// Counts only the words per level (Levels, NoLevel and Total), for due,
// which weighs nothing else: record by record, the table never read whole.
// Returns 0, or the exit code after the reason went to standard error;
// `path` gets the table's file name.
int CountLevelsOfTable(const std::string& name, const char* subcommand, std::string& path, PairCounts& counts);

#endif  // NELVAS_TOOL_REPORTS_PAIR_COUNTS_H_
