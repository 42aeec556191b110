/*
 * Turns stored words and levels into the text the subcommands print, a negative level standing for
 * a field without a number; the pair line joins these pieces from the record last loaded into the
 * image.
 */
#include "tool/workbench/pair_text.h"

#include "text/text_conversion.h"
#include "tool/tables/word_table_defaults.h"

std::string EsperantoForShow(const std::string& stored) { return FromProgramText(stored); }

std::string GermanForShow(const std::string& stored) { return GlyphsOfBytes(stored); }

std::string LevelForShow(int level) { return level < 0 ? "-" : std::to_string(level); }

std::string PairLine(const TableImage& image, int32_t k) {
  return std::to_string(k) + "\t" + EsperantoForShow(StoredWord(image, kEsperantoField)) + "\t" +
         GermanForShow(StoredWord(image, kGermanField)) + "\t" + LevelForShow(StoredLevel(image, kLevelFieldDE)) +
         "\t" + LevelForShow(StoredLevel(image, kLevelFieldED)) + "\n";
}
