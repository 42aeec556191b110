/*
 * Formats one record as a line of output: PairLine reads both words and both levels from the
 * record loaded in the image, while `k` supplies only the printed number, so callers load record
 * `k` first.
 */
#include "tool/workbench/pair_text.h"

#include "text/code_pages.h"
#include "tool/access/word_table_defaults.h"

std::string EsperantoForShow(CodePage page, const std::string& stored) { return StoredAsUtf8(page, stored, true); }

std::string GermanForShow(CodePage page, const std::string& stored) { return StoredAsUtf8(page, stored, false); }

// Level 0 is a real level and prints as "0".
std::string LevelForShow(int level) { return level < 0 ? "-" : std::to_string(level); }

std::string PairLine(const TableImage& image, int32_t k) {
  const CodePage page = image.Handle.WordCodePage;
  return std::to_string(k) + "\t" + EsperantoForShow(page, StoredWord(image, kEsperantoField)) + "\t" +
         GermanForShow(page, StoredWord(image, kGermanField)) + "\t" + LevelForShow(StoredLevel(image, kLevelFieldDE)) +
         "\t" + LevelForShow(StoredLevel(image, kLevelFieldED)) + "\n";
}
