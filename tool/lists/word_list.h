// A whole word list read and checked before anything of it is stored.
//
// The import takes one decision for the whole list: the list is read to its
// end, its dialect decided from all of its lines, and every line checked
// against the table's fields. Only then does the import store the pairs, or
// nothing at all when a line cannot be decoded (a list saved in another
// encoding would else leave half of its pairs with wrong letters).
#ifndef NELVAS_TOOL_LISTS_WORD_LIST_H_
#define NELVAS_TOOL_LISTS_WORD_LIST_H_

#include <string>
#include <vector>

#include "tool/lists/import_line.h"
#include "tool/lists/list_dialect.h"
#include "tool/lists/list_encoding.h"
#include "tool/lists/list_line.h"

// What the command line says about the list.
struct ListOptions {
  int StartLevel = 1;                           // the levels of pairs without levels
  ListEncoding Encoding = ListEncoding::kUtf8;  // --encoding
  DialectChoices Dialect;                       // --separator and --columns
  WordRules Words;                              // --x-system
  bool KeepDuplicates = false;                  // --keep-duplicates: store pairs the table holds already
};

// A pair of the list, ready to store.
struct ListedPair {
  int Line;           // its line number, from 1
  ImportedPair Pair;  // the words in the table's form and the levels
  bool Deleted;       // stored with the deletion flag "*", as it was exported
};

// A line that is not stored, and why.
struct LineRefusal {
  int Line;             // its line number, from 1
  std::string Problem;  // the reason, for "<list>:<line>: <reason>; not stored"
};

struct CheckedList {
  std::vector<ListedPair> Pairs;        // in the order of the list
  std::vector<LineRefusal> Refusals;    // in the order of the list
  int UndecodableLines = 0;             // lines not valid in the list's encoding; then Pairs stays empty
  std::string ListProblem;              // a statement of the list that cannot be followed; then Pairs stays empty
  int OtherColumnLines = 0;             // lines with text in columns that are not imported
  bool ColumnsChosen = false;           // --columns said which column is what
  int XSystemWords = 0;                 // Esperanto words with x-system pairs left as written
  bool ReadFailed = false;              // the list could not be read to its end
};

// Reads the open list file `list` from where it stands to its end, through
// the file services, and judges its lines.
CheckedList CheckWordList(int list, const ListOptions& options, const WordWidths& widths);

#endif  // NELVAS_TOOL_LISTS_WORD_LIST_H_
