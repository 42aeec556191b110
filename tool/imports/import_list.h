// Appending a word list to an open word table.
#ifndef NELVAS_TOOL_IMPORTS_IMPORT_LIST_H_
#define NELVAS_TOOL_IMPORTS_IMPORT_LIST_H_

#include <string>

#include "table/word_table.h"
#include "tool/imports/list_reports.h"
#include "tool/imports/word_list.h"

// What an import has done.
struct ImportTally {
  int Stored = 0;       // pairs stored
  int Rejected = 0;     // lines reported and not stored
  int Duplicates = 0;   // pairs not stored since the table held them already
  std::string Failure;  // the failed write or read that ended the import, empty while none
  std::string ListRefusal;  // why the whole list was refused and nothing stored, empty when it was not
  long Reviews = 0;         // lines of another trainer's history written to the review log
  std::string ReviewFailure;  // why the rest of that history was not written, empty when all was
  bool ShownAsWritten = false;  // a dry run of a list refused for its lost letters showed what
                                // --as-written would store; the refusal stands
};

// Reads and checks the whole open list file `list` (through the file
// services, from where it stands to its end), then appends every pair that fits to
// `table`, which must be an open word table with F1, F2, F12 and F21, unless
// the table holds the same pair already. Each refused line is reported on
// `reports` as "<list_name>:<line>: <why>; not stored"; when a line cannot
// be decoded, nothing is stored.
// A failed write ends the import; the record it was writing is then no
// longer counted and the end marker stands behind the last whole record,
// so that closing the table leaves it sound with the pairs stored before.
void ImportWordList(int list, const std::string& list_name, WordTable& table, const ListOptions& options,
                    ListReports& reports, ImportTally& tally);

#endif  // NELVAS_TOOL_IMPORTS_IMPORT_LIST_H_
