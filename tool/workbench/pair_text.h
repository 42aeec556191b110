// A stored pair as the workbench subcommands print it.
#ifndef NELVAS_TOOL_WORKBENCH_PAIR_TEXT_H_
#define NELVAS_TOOL_WORKBENCH_PAIR_TEXT_H_

#include <string>

#include "tool/access/table_image.h"

// The Esperanto word, stored in `page`, in UTF-8; in code page 437 with
// its letters restored ("^c" as ĉ).
std::string EsperantoForShow(CodePage page, const std::string& stored);
// The German word, stored in `page`, in UTF-8; in code page 437 each byte
// its glyph.
std::string GermanForShow(CodePage page, const std::string& stored);
// A level for showing: the number, or "-" when the field holds none.
std::string LevelForShow(int level);

// The loaded record of `image` as one tab-separated line, ended by LF:
// record number, Esperanto, German, level D->E, level E->D.
std::string PairLine(const TableImage& image, int32_t k);

#endif  // NELVAS_TOOL_WORKBENCH_PAIR_TEXT_H_
