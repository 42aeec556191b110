// What an import says about a word list as a whole: why it refuses the
// whole list, and the hints given once for all of its lines (columns left
// out, the letters written another way, the encoding).
#ifndef NELVAS_TOOL_IMPORTS_LIST_NOTICES_H_
#define NELVAS_TOOL_IMPORTS_LIST_NOTICES_H_

#include <string>

#include "tool/imports/list_reports.h"
#include "tool/imports/word_list.h"

// Why nothing of the list is to be stored, or empty when its pairs are. A
// list whose words seem written otherwise than they should be stored (in
// the x-system, with "?" for lost letters) is stored only with
// --as-written; its refusal names the command that stores it right.
std::string RefusalOfList(const CheckedList& checked, const std::string& list_name, const ListOptions& options);
// Whether RefusalOfList refuses the list only for words with "?" where a
// letter was lost: its pairs are then those --as-written would store. (An
// x-system list has --x-system to store it right; its refusal names that.)
bool RefusedOnlyForLostLetters(const CheckedList& checked);

// Writes each notice that holds for the list once, as "<list_name>: ...".
// They come before the lines refused and before anything is stored, so
// that the likely reason for many refusals stands first.
void ReportListNotices(const CheckedList& checked, const std::string& list_name, const ListOptions& options,
                       ListReports& reports);

// The import's command as `options` hold it, with `added` among its
// options and without --dry-run and --as-written, quoted for the shell:
// what to run to store the list otherwise.
std::string ImportCommandWith(const ListOptions& options, const std::string& added);

#endif  // NELVAS_TOOL_IMPORTS_LIST_NOTICES_H_
