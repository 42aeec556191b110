// Case folding as the trainer's look-up compares words: a to z and the
// umlauts a, o, u (code page 437 bytes 132, 148, 129) become capitals;
// every other byte stays. The table tool's find compares the same way.
#ifndef NELVAS_SHELL_FOLD_CASE_H_
#define NELVAS_SHELL_FOLD_CASE_H_

#include <string>
#include <string_view>

// The folded form of one text.
std::string FoldCase(const std::string& text);
// Puts FoldCase(text) into `folded`, reusing its storage, for a walk over
// every record that should allocate nothing per record.
void FoldCaseInto(std::string_view text, std::string& folded);

#endif  // NELVAS_SHELL_FOLD_CASE_H_
