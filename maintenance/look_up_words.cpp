// Looking words up: every pair whose word on the asked side contains the
// typed text, without regard to the case of a to z and the umlauts, is
// listed with its translation.
#include <string>
#include <vector>

#include "console/screen.h"
#include "maintenance/maintenance.h"
#include "maintenance/pair_lines.h"
#include "pairs/word_pairs.h"
#include "shell/prompts.h"
#include "shell/shell_state.h"
#include "shell/speaking.h"
#include "text/text_conversion.h"

namespace {

constexpr uint8_t kBell = 7;

void WritePrompt(char direction_key) {
  WriteText("Enmetu fontvorto (a\xA3 # por fini) ");
  WriteChar(static_cast<uint8_t>(direction_key));
  WriteText(": ");
}

// The words of the page shown, when they are spoken.
struct PageWords {
  std::vector<std::string> Esperanto;  // the Esperanto word of each pair shown
  std::vector<std::string> German;     // the German word of each pair shown
};

// The words of the page shown, spoken together while it waits:
// the matches of a page show at once, and one word each would stop the
// one before it at its first sound.
void SayPage(PageWords& page_words) {
  SayWordsOfPage(page_words.Esperanto, page_words.German);
  page_words = {};
}

// After a full page: the bell, the wait, and a fresh page headed by the
// prompt with the typed line. False when the learner left with Esc.
bool TurnPage(char direction_key, const std::string& typed, PageWords& page_words) {
  WriteChar(kBell);
  SayPage(page_words);
  if (WaitForKey() == kKeyEscape || InputEnded()) return false;
  ResetScreen();
  WritePrompt(direction_key);
  WriteText(typed);
  EndLine();
  return true;
}

// Whether the current record's word in `field` contains `term` once both
// are folded. The word is looked at where it lies in the record; `value`
// (for a field of another kind) and `folded` are reused from record to
// record, so that a search allocates nothing per record beyond what the
// storage does.
bool RecordMatches(const char* field, const std::string& term, FieldValue& value, std::string& folded) {
  std::string_view word;
  if (!GetTextView(TheTable, field, word)) {
    value.Text.clear();  // a field that is not text leaves it as it was
    GetValue(TheTable, field, value);
    word = value.Text;
  } else if (TheTable.WordCodePage != CodePage::kCodePage437) {
    // The typed part is in the program's form; so must the word be.
    StoredAsProgramForm(TheTable.WordCodePage, word, value.Text);
    word = value.Text;
  }
  FoldCaseInto(word, folded);
  return folded.find(term) != std::string::npos;
}

// One walk over the whole table for `typed`. False when the learner left
// the look-up at a page wait.
bool SearchTable(char direction_key, const std::string& typed) {
  const int direction = DirectionOfKey(direction_key);
  const char* field = AskedWordField(direction);
  const std::string term = FoldCase(typed);
  FieldValue value{"", 0.0, false};
  std::string folded;
  PageWords page_words;
  int shown = 0;
  bool left = false;
  ForEachRecord(TheTable, [&](int32_t) {
    if (!RecordMatches(field, term, value, folded)) return true;
    ShowPairLines(direction);
    if (SpeakingOn) {
      page_words.Esperanto.push_back(GetWord(TheTable, kEsperantoField));
      page_words.German.push_back(GetWord(TheTable, kGermanField));
    }
    if (++shown < kPairsPerPage) return true;
    shown = 0;
    left = !TurnPage(direction_key, typed, page_words);
    return !left;
  });
  if (left) return false;
  if (shown > 0) {
    WriteChar(kBell);
    SayPage(page_words);
    WaitForKey();
  }
  return true;
}

}  // namespace

void LookUpWords(char direction_key) {
  for (;;) {
    ResetScreen();
    WritePrompt(direction_key);
    const std::string typed = ReadLine();
    // A line cut short by the end of input is not searched for.
    if (InputEnded() || typed.find('#') != std::string::npos) return;
    if (typed.empty()) continue;
    if (!SearchTable(direction_key, typed)) return;
  }
}
