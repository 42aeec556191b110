// Judging a typed answer of the normal drill: compare, show the stored word,
// obtain the verdict and step the level.
#include <string>

#include "drills/drills.h"
#include "console/screen.h"
#include "shell/prompts.h"
#include "shell/shell_state.h"
#include "shell/speaking.h"

namespace {

// The verdict question is asked unless a match is this long or longer:
// a word of one or two letters is too easily typed right by chance.
constexpr size_t kCertainMatchLength = 3;

// Only a to z are upper-cased, so an umlaut and its capital stay different.
std::string UpperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(UpperCaseKey(static_cast<uint8_t>(c)));
  return text;
}

std::string WithoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Reads keys until J or N (either case); 0 when input ends first.
uint8_t AskVerdict() {
  WriteText("^Cu respondo estas korekta (J/N) :");
  DiscardWaitingKeys();
  for (;;) {
    const uint8_t key = UpperCaseKey(ReadPlainKey());
    if (key == 'J' || key == 'N' || key == 0) return key;  // 0: input has ended
  }
}

}  // namespace

void JudgeAnswer(const std::string& correct, const std::string& given, int direction, int old_level) {
  // The stored word loses the blanks that fill its field; the typed one keeps
  // every blank, so "word " and " word" do not match.
  const std::string compared = WithoutTrailingBlanks(UpperCased(correct));
  const bool matches = !given.empty() && UpperCased(given) == compared;
  if (matches && BeepOn) WriteChar(7);
  WriteText(direction == kDirectionGermanToEsperanto ? "E:" : "D:");
  WriteText(correct);
  // The right answer, heard as it shows.
  if (direction == kDirectionGermanToEsperanto) SayEsperanto(correct);
  else SayGerman(correct);
  WriteText("\r\n\n");
  EndLine();
  if (matches && compared.size() >= kCertainMatchLength) {
    StepLevel(direction, old_level, true);
    return;
  }
  const uint8_t verdict = AskVerdict();
  if (verdict == 0) return;  // input ended: no verdict, the word keeps its level
  StepLevel(direction, old_level, verdict == 'J');
}
