// Whether a dBASE table is a word table that can be served: the one
// judgement that the trainer, the table tool's check and its changing
// commands all make.
//
// The two fields that hold the words of a pair must be there, and hold
// characters.
// Any dBASE file opens in the storage, but a pair added to one without F1
// or F2 would be stored nowhere: the record appended, the words lost. So
// the trainer refuses such a table at opening, and the table tool's check
// gives the same reason. The level fields F12 and F21 are no condition:
// a table without them is served, its words count on no level.
#ifndef NELVAS_PAIRS_WORD_TABLE_CHECK_H_
#define NELVAS_PAIRS_WORD_TABLE_CHECK_H_

#include <string>

#include "table/word_table.h"

// Why a field does not serve as the field `name` of a word table, which
// holds `meaning` in fields of type `wanted_type`: empty when it serves.
// `present` says whether the table has a field of that name at all,
// `found_type` is its type letter when it has.
std::string FieldFlaw(const char* name, char wanted_type, const char* meaning, bool present, char found_type);

// Why the table that the storage opened as `table` cannot be served, to a
// learner or to a command that changes its pairs: the first problem that
// keeps it from being served in the one judgement of its layout
// (pairs/table_judgement.h), which check lists in the same words; with the
// way on, "nelvas-table check" and "nelvas-table repair" with `shown_file`,
// for a count that disagrees with the records. Empty when it can.
std::string WhyTableNotServed(const WordTable& table, const std::string& shown_file);
// The first such problem that is not the header's count: what keeps the
// table from being served whatever its header counts (repair mends
// nothing else).
std::string WhyNotServedWhateverItsCount(const WordTable& table);

#endif  // NELVAS_PAIRS_WORD_TABLE_CHECK_H_
