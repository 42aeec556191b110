/*
 * Strips a stored word's filling blanks, then converts the rest to UTF-8 in its language's own
 * way.
 */
#include "speech/word_text.h"

#include "text/text_conversion.h"

namespace {

std::string_view WithoutFillingBlanks(std::string_view stored) {
  const size_t end = stored.find_last_not_of(' ');
  // A field of blanks alone gives an empty view; blanks inside a word stay.
  return end == std::string_view::npos ? std::string_view() : stored.substr(0, end + 1);
}

}  // namespace

std::string EsperantoAsUtf8(std::string_view stored) { return FromProgramText(WithoutFillingBlanks(stored)); }

std::string GermanAsUtf8(std::string_view stored) { return GlyphsOfBytes(WithoutFillingBlanks(stored)); }
