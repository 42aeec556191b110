// What an import says about a word list as a whole: why it refuses the
// whole list, and the hints given once for all of its lines (columns left
// out, the letters written another way, the encoding).
#ifndef NELVAS_TOOL_LISTS_LIST_NOTICES_H_
#define NELVAS_TOOL_LISTS_LIST_NOTICES_H_

#include <ostream>
#include <string>

#include "tool/lists/word_list.h"

// Why nothing of the list is to be stored, or empty when its pairs are.
std::string RefusalOfList(const CheckedList& checked, const std::string& list_name);

// Writes each notice that holds for the list once, as "<list_name>: ...".
// They come before the lines refused and before anything is stored, so
// that the likely reason for many refusals stands first.
void ReportListNotices(const CheckedList& checked, const std::string& list_name, std::ostream& reports);

#endif  // NELVAS_TOOL_LISTS_LIST_NOTICES_H_
