// The multiple-choice drill: every word of one level in one direction, in
// random order, answered by picking one of five offered answers.
#include <string>

#include "console/screen.h"
#include "drills/drill_loop.h"
#include "drills/drills.h"
#include "pairs/word_pairs.h"
#include "shell/prompts.h"
#include "shell/review_notes.h"
#include "shell/random.h"
#include "shell/shell_state.h"
#include "shell/speaking.h"

namespace {

constexpr int kHeaderRow = 6;         // the question follows on row 9
constexpr int kSlots = 5;
constexpr int kFirstSlotRow = 11;     // slots on rows 11 to 15
constexpr int kAnswerPromptRow = 17;
constexpr int kVerdictRow = 18;
constexpr uint8_t kEndKey = '6';

// The five offered answers of one question.
struct ChoiceSlots {
  std::string Texts[kSlots + 1];  // slot 1 to 5 (index 0 unused); empty when nothing could be drawn
  int Correct;                    // the slot that holds the asked word's answer
};

// The records that may fill a slot: 1 to WordTotal - 1 (the last counted
// record is never offered) without the asked one. Also kept within the
// table, so that a count out of step with it never names a missing record.
int HighestOfferedRecord() {
  const int highest = static_cast<int>(WordTotal) - 1;
  return highest < TheTable.RecordCount ? highest : static_cast<int>(TheTable.RecordCount);
}

// A record drawn uniformly from 1..highest without `asked`, in one draw, so
// that the drawing is bounded; 0 when no such record exists (a table of one
// record, or of two with record 1 asked).
int DrawOtherRecord(int highest, int asked) {
  const bool asked_in_range = asked >= 1 && asked <= highest;
  const int candidates = highest - (asked_in_range ? 1 : 0);
  if (candidates < 1) return 0;
  int record = static_cast<int>(RandomBelow(static_cast<uint32_t>(candidates))) + 1;
  if (asked_in_range && record >= asked) ++record;  // step over the asked record
  return record;
}

// Slots that no record can fill stay empty; the correct answer still
// stands in its slot.
void FillSlots(int direction, int asked, const std::string& answer, ChoiceSlots& slots) {
  const int highest = HighestOfferedRecord();
  for (int slot = 1; slot <= kSlots; ++slot) {
    const int record = DrawOtherRecord(highest, asked);
    if (record == 0) continue;
    GoToRecord(TheTable, record);
    slots.Texts[slot] = GetWord(TheTable, AnswerWordField(direction));
  }
  slots.Correct = static_cast<int>(RandomBelow(kSlots)) + 1;
  GoToRecord(TheTable, asked);  // StepLevel writes into the asked record
  slots.Texts[slots.Correct] = answer;
}

void ShowSlots(const ChoiceSlots& slots) {
  for (int slot = 1; slot <= kSlots; ++slot) {
    MoveCursor(1, kFirstSlotRow + slot - 1);
    WriteNumber(slot, 0);
    WriteText(" : ");
    WriteText(slots.Texts[slot]);
  }
}

// Reads keys until a digit from 1 to 6; 0 when input ends first.
uint8_t ReadChoice() {
  MoveCursor(1, kAnswerPromptRow);
  WriteText("Respondo (1-5; 6=Finu) : ");
  DiscardWaitingKeys();
  for (;;) {
    const uint8_t key = ReadPlainKey();
    if ((key >= '1' && key <= kEndKey) || key == 0) return key;  // 0: input has ended
  }
}

void ShowCorrectAnswer(const ChoiceSlots& slots) {
  WriteText("nekorekta !!");
  EndLine();
  EndLine();
  WriteText("Korekta respondo estas : ");
  SetTextColour(kBlack);
  SetBackgroundColour(kLightGrey);
  WriteText("(");
  WriteNumber(slots.Correct, 0);
  WriteText(")=");
  WriteText(slots.Texts[slots.Correct]);
  SetTextColour(kLightGrey);
  SetBackgroundColour(kBlack);
}

// The right answer (Esperanto in D->E, German in E->D) is heard once the
// pick is made, right or wrong, never before, which would give it away.
void SayRightAnswer(int direction, const ChoiceSlots& slots) {
  if (direction == kDirectionGermanToEsperanto) SayEsperanto(slots.Texts[slots.Correct]);
  else SayGerman(slots.Texts[slots.Correct]);
}

// One question. False when the drill ends here: key 6, or input ended.
bool AskOneWord(const DrillStart& start, DrillList& list) {
  ResetScreen();
  WriteDrillHeader(kHeaderRow, start.Level, list.Count, "");
  const int asked = TakeRandomWord(list);
  GoToRecord(TheTable, asked);
  const std::string german = GetWord(TheTable, kGermanField);
  const std::string esperanto = GetWord(TheTable, kEsperantoField);
  WriteQuestion(start.Direction, german, esperanto);
  ChoiceSlots slots;
  const bool esperanto_asked = start.Direction == kDirectionGermanToEsperanto;
  FillSlots(start.Direction, asked, esperanto_asked ? esperanto : german, slots);
  ShowSlots(slots);
  const uint8_t key = ReadChoice();
  if (key == 0 || key == kEndKey) return false;
  MoveCursor(1, kVerdictRow);
  if (key - '0' == slots.Correct) {
    if (BeepOn) WriteChar(7);
    WriteText("korekta");
    SayRightAnswer(start.Direction, slots);
    StepLevel(start.Direction, start.Level, true);
    return true;
  }
  ShowCorrectAnswer(slots);
  SayRightAnswer(start.Direction, slots);
  StepLevel(start.Direction, start.Level, false);
  WaitForKey();
  return !InputEnded();
}

}  // namespace

void RunChoiceDrill(char direction_key) {
  ReviewNotes.Drill = kChoiceDrill;
  RunDrill(direction_key, false, AskOneWord);
}
