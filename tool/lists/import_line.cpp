#include "tool/lists/import_line.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "pairs/word_pairs.h"
#include "text/code_page_437.h"
#include "text/text_conversion.h"
#include "tool/lists/delimited_text.h"

namespace {

constexpr size_t kWordColumns = 2;

ImportedPair Rejected(std::string problem) { return {ImportVerdict::kRejected, "", "", 0, 0, std::move(problem)}; }

bool AllEmpty(std::span<const std::string_view> fields, size_t from) {
  for (size_t i = from; i < fields.size(); ++i) {
    if (!fields[i].empty()) return false;
  }
  return true;
}

// The code page maps the glyphs that its control range shows (♪ for 13,
// ◘ for 8, ⌂ for 127) back to those bytes; stored in a word, they would
// ring the bell or move the cursor on the trainer's screens, and no key
// types them. Empty when the word holds none, else which one it holds.
std::string ControlGlyphProblem(std::string_view word) {
  while (!word.empty()) {
    const Utf8Char c = DecodeUtf8(word);
    const int byte = UnicodeToCp437(c.CodePoint);
    if ((byte >= 0 && byte < 0x20) || byte == 0x7F) {
      char code[48];
      std::snprintf(code, sizeof code, " (U+%04X) stands for the control byte %d", static_cast<unsigned>(c.CodePoint),
                    byte);
      return "\"" + std::string(word.substr(0, static_cast<size_t>(c.Length))) + "\"" + code +
             ", which the trainer cannot show";
    }
    word.remove_prefix(static_cast<size_t>(c.Length));
  }
  return "";
}

// Converts one word into `bytes` through `text` and tests it against its
// field; empty on success.
// Into code page 437 it goes by the program's form, into another page
// straight from UTF-8 (text/code_pages.h).
void ConvertInto(CodePage page, std::string_view word, ProgramText& text) {
  if (page == CodePage::kCodePage437) return ToProgramText(word, text);
  StoredText stored = Utf8AsStored(page, word);
  text.Fits = stored.Fits;
  text.Bytes = std::move(stored.Bytes);
  text.Problem = std::move(stored.Problem);
  text.MayHoldControlByte = false;  // a control character does not fit another page
}

std::string ConvertWord(std::string_view word, const char* what, const char* field, int width, CodePage page,
                        bool blank_allowed, ProgramText& text, std::string& bytes) {
  // A quoted word of blanks is as empty as no word: the table pads words
  // with blanks, so it would store a pair that shows nothing.
  if (word.find_first_not_of(' ') == std::string_view::npos) {
    bytes.clear();
    return blank_allowed ? "" : std::string("the ") + what + " word is empty";
  }
  ConvertInto(page, word, text);
  // The word as the messages show it, made only for a message.
  const auto shown = [&word] { return PrintableUtf8(word); };
  if (!text.Fits) return std::string("the ") + what + " word \"" + shown() + "\": " + text.Problem;
  // A word that fits holds a glyph of the control range exactly when its
  // bytes hold a control byte: only then is it looked at for the message.
  if (text.MayHoldControlByte && FirstControlByte(text.Bytes) >= 0) {
    if (const std::string control = ControlGlyphProblem(word); !control.empty()) {
      return std::string("the ") + what + " word \"" + shown() + "\": " + control;
    }
  }
  if (static_cast<int>(text.Bytes.size()) > width) {
    return std::string("the ") + what + " word \"" + shown() + "\" is too long: " +
           std::to_string(text.Bytes.size()) +
           (page == CodePage::kCodePage437 ? std::string(" characters in the table's form, ")
                                           : std::string(" bytes in ") + CodePageName(page) + ", ") +
           field + " holds " +
           std::to_string(width);
  }
  // The converted bytes are the word's own now; `text` keeps the word's
  // old buffer for the next conversion, so neither is copied nor made anew.
  bytes.swap(text.Bytes);
  return "";
}

// Reads a level column: empty takes the starting level; empty result on success.
std::string ReadLevelColumn(std::span<const std::string_view> fields, size_t index, const char* field,
                            int start_level, int& level) {
  if (index >= fields.size() || fields[index].empty()) {
    level = start_level;
    return "";
  }
  const std::string_view text = fields[index];
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') {
    return std::string("the level ") + field + " \"" + PrintableUtf8(text) + "\" is not a digit from 0 to 9";
  }
  level = text[0] - '0';
  return "";
}

}  // namespace

void ReadImportFields(std::span<const std::string_view> fields, char delimiter, const WordWidths& widths,
                      int start_level, bool blank_words, ProgramText& converted, ImportedPair& pair) {
  pair.Esperanto.clear();
  pair.German.clear();
  pair.LevelDE = pair.LevelED = 0;
  pair.Problem.clear();
  pair.Verdict = ImportVerdict::kPair;
  if (AllEmpty(fields, 0)) {
    pair.Verdict = ImportVerdict::kEmpty;
    return;
  }
  if (fields.size() < kWordColumns) {
    const char* name = delimiter == '\t' ? "a tab" : delimiter == ';' ? "a semicolon" : "a comma";
    pair = Rejected(std::string("malformed line: only one field; the Esperanto and the German word need ") + name +
                    " between them");
    return;
  }
  std::string problem = ConvertWord(fields[0], "Esperanto", kEsperantoField, widths.Esperanto, widths.Page, blank_words, converted,
                                    pair.Esperanto);
  if (problem.empty()) {
    problem = ConvertWord(fields[1], "German", kGermanField, widths.German, widths.Page, blank_words, converted,
                          pair.German);
  }
  if (problem.empty()) problem = ReadLevelColumn(fields, 2, kLevelFieldDE, start_level, pair.LevelDE);
  if (problem.empty()) problem = ReadLevelColumn(fields, 3, kLevelFieldED, start_level, pair.LevelED);
  if (!problem.empty()) pair = Rejected(problem);
}

std::string_view WithoutByteOrderMark(std::string_view line) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (line.substr(0, kByteOrderMark.size()) == kByteOrderMark) line.remove_prefix(kByteOrderMark.size());
  return line;
}
