// Fuzz target: arbitrary bytes as the words of a table in each code page,
// and as the typed words and list words written into one. The first byte
// chooses the code page, the second a field width, the third a header byte
// 29 and whether a .cpg text follows; the rest is the word.
//
// Beyond what the sanitizers see, it checks that:
//   - a stored word read as UTF-8 is valid UTF-8, whatever its bytes;
//   - in a single-byte page, a word read as UTF-8 and written back gives
//     its own bytes, when it holds no control character and no byte the
//     page leaves undefined;
//   - a word that fits is never longer than what its letters need, and a
//     refused one says why and names the letter;
//   - a cut before a whole letter stays within the width and never splits
//     a letter of a valid UTF-8 word or a "^c";
//   - the judgement of the words and its description never fail.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "text/code_page_437.h"
#include "text/code_page_judgement.h"
#include "text/code_pages.h"

namespace {

constexpr CodePage kPages[] = {CodePage::kUnknown, CodePage::kCodePage437, CodePage::kCodePage850,
                               CodePage::kWindows1252, CodePage::kUtf8};

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_code_pages: %s\n", what);
  std::abort();
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const Utf8Char c = DecodeUtf8(text);
    if (c.CodePoint == 0xFFFD && c.Length == 1) return false;
    text.remove_prefix(static_cast<size_t>(c.Length));
  }
  return true;
}

bool SingleByte(CodePage page) { return page == CodePage::kCodePage850 || page == CodePage::kWindows1252; }

void CheckReading(CodePage page, std::string_view word) {
  std::string utf8;
  const bool whole = AppendStoredAsUtf8(utf8, page, word, true);
  Expect(IsValidUtf8(utf8), "a stored word read as UTF-8 is no valid UTF-8");
  std::string program;
  StoredAsProgramForm(page, word, program);
  if (!SingleByte(page) || !whole) return;
  const StoredText back = Utf8AsStored(page, utf8);
  if (back.Fits) Expect(back.Bytes == word, "a word of a single-byte page read and written back changed");
}

void CheckWriting(CodePage page, std::string_view word) {
  for (const StoredText& stored : {Utf8AsStored(page, word), ProgramFormAsStored(page, word)}) {
    if (stored.Fits) {
      Expect(stored.Problem.empty(), "a word that fits has a problem");
      Expect(stored.Bytes.size() <= 4 * word.size(), "a word grew beyond what its letters need");
    } else {
      Expect(!stored.Problem.empty(), "a refused word without a reason");
      Expect(stored.Bytes.empty(), "a refused word with bytes");
    }
  }
}

void CheckCut(CodePage page, std::string_view word, size_t width) {
  const size_t kept = WholeLettersWithin(page, word, width);
  Expect(kept <= word.size() && (kept <= width || word.size() <= width), "a cut beyond the width");
  if (page == CodePage::kUtf8 && kept < word.size() && IsValidUtf8(word)) {
    Expect((static_cast<uint8_t>(word[kept]) & 0xC0) != 0x80, "a cut inside a UTF-8 letter");
  }
  if (page == CodePage::kCodePage437 && kept > 0 && kept < word.size() && word[kept - 1] == '^') {
    Expect(std::string_view("cghjsCGHJS").find(word[kept]) == std::string_view::npos, "a cut to a lone ^");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const CodePage page = kPages[data[0] % (sizeof kPages / sizeof kPages[0])];
  const size_t width = data[1];
  const uint8_t driver = data[2];
  const std::string_view word(reinterpret_cast<const char*>(data + 3), size - 3);
  CheckReading(page, word);
  CheckWriting(page, word);
  CheckCut(page, word, width);
  WordEvidence evidence;
  NoteWord(evidence, word, 1);
  const std::optional<std::string> cpg = (driver & 1) ? std::optional<std::string>(std::string(word.substr(0, 16)))
                                                      : std::nullopt;
  const CodePageJudgement judged = JudgeCodePage(driver & 0xFE, cpg, evidence);
  Expect(!DescribeCodePageJudgement(judged).empty(), "a judgement without a description");
  return 0;
}
