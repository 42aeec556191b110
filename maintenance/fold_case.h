// Case folding into a buffer that the caller keeps, for the look-up's walk
// over every record; FoldCase in maintenance.h is the same for one text.
#ifndef NELVAS_MAINTENANCE_FOLD_CASE_H_
#define NELVAS_MAINTENANCE_FOLD_CASE_H_

#include <string>
#include <string_view>

// Puts FoldCase(text) into `folded`, reusing its storage.
void FoldCaseInto(std::string_view text, std::string& folded);

#endif  // NELVAS_MAINTENANCE_FOLD_CASE_H_
