// What delete, pack and dedupe share: writing the locked table anew
// without some of its records.
#ifndef NELVAS_TOOL_WORKBENCH_REMOVE_RECORDS_H_
#define NELVAS_TOOL_WORKBENCH_REMOVE_RECORDS_H_

#include <string>
#include <vector>

#include "tool/access/table_image.h"

// Replaces the table, locked as `table`, by one that keeps the records
// whose `keep` entry is true, then closes `table` (WriteRewrittenTable,
// tool/access/table_writer.h). Returns the exit code,
// the reason on standard error when the table could not be replaced, or
// (kExitNotDurable) when it was but its directory could not be synced.
int WriteTableKeeping(WordTable& table, const TableImage& image, const std::vector<bool>& keep, const char* verb);

#endif  // NELVAS_TOOL_WORKBENCH_REMOVE_RECORDS_H_
