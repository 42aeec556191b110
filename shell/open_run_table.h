// Taking a table for the run: the lock and the judgement of whether the
// trainer can serve it, the same at start-up and when the run takes a
// table that replaced its own (shell/table_replacement.h).
#ifndef NELVAS_SHELL_OPEN_RUN_TABLE_H_
#define NELVAS_SHELL_OPEN_RUN_TABLE_H_

#include <string>

#include "table/word_table.h"
#include "text/code_pages.h"  // CodePage

// Opens `name` as `table`, holding its lock, and judges it as a table the
// trainer serves. False when it cannot be served: `why` then says why in
// words, and `table` is closed and released (no fields, no file).
bool OpenRunTable(WordTable& table, const std::string& name, std::string& why);
// The same for a table the run wrote itself in the code page `page` (the
// merged table of a replacement): its code page is known, not judged again.
bool OpenRunTableOfPage(WordTable& table, const std::string& name, CodePage page, std::string& why);

// The handle as it is before OpenTable and after the table is released:
// no fields, no records, no file.
void ReleaseRunTable(WordTable& table);

#endif  // NELVAS_SHELL_OPEN_RUN_TABLE_H_
