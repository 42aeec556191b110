// Adding word pairs: the learner types a pair, checks it on the screen and
// stores it as a new last record on level 1 in both directions.
#include <string>

#include "console/screen.h"
#include "maintenance/maintenance.h"
#include "pairs/word_pairs.h"
#include "shell/prompts.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"
#include "shell/table_replacement.h"
#include "table/record_blocks.h"
#include "text/code_pages.h"

namespace {

// The learner's answer to "Korekte ?".
enum class Decision {
  kStore,       // J: store the pair and take the next
  kDrop,        // N: forget the pair and take the next
  kFinish,      // F: forget the pair and leave
  kInputEnded,  // no key will come
};

void WriteHeader() {
  ResetScreen();
  WriteText("Aldonu novan vorton (");
  WriteNumber(WordTotal + 1, 0);
  WriteText(") plus traduko (D)=germ./(E)=esp.");
  WriteText("\r\n\n");
  EndLine();
}

void ShowPairAgain(const std::string& esperanto, const std::string& german) {
  EndLine();
  EndLine();
  EndLine();
  WriteText("(E) = ");
  WriteText(esperanto);
  EndLine();
  WriteText("(D) = ");
  WriteText(german);
  EndLine();
  EndLine();
  EndLine();
}

Decision AskDecision() {
  WriteText("Korekte ?  (Jes/No/Finu) :");
  DiscardWaitingKeys();
  for (;;) {
    switch (UpperCaseKey(ReadPlainKey())) {
      case 'J': return Decision::kStore;
      case 'N': return Decision::kDrop;
      case 'F': return Decision::kFinish;
      case 0: return Decision::kInputEnded;
      default: break;  // ignored without echo; the question stays
    }
  }
}

// A new pair starts on level 1 in both directions. A pair whose write
// failed is counted all the same, as the levels of a failed step are: the
// warning on the menus' last row tells the learner that changes are lost.
// Its words come as the table stores them (StoredPair).
void StorePair(const NewWordPair& pair) {
  // A table replaced under the run takes the pair into the new table.
  const UnwrittenChange added{0, 0, 0, &pair};
  if (CarryOverReplacedTable(&added)) return;
  if (StoreWordPair(TheTable, pair) != StoreOutcome::kTableFull) CountNewPair(pair);
}

// The width of TheTable's field `name`, 0 when it has none. Read from the
// field list, so that TableStatus stays as the last storage call left it.
int FieldWidth(const char* name) {
  for (int i = 0; i < TheTable.FieldCount; ++i) {
    if (SameFieldName(TheTable.Fields[i].Name, name)) return TheTable.Fields[i].Length;
  }
  return 0;
}

// What the record keeps of `word` (as the table stores it) in a field of
// `width` bytes: the word is cut when its characters before the trailing
// blanks do not fit.
bool CutByField(const std::string& word, int width) {
  const size_t end = word.find_last_not_of(' ');
  return end != std::string::npos && static_cast<int>(end) + 1 > width;
}

// The characters kept of `word` cut to `width` bytes before a whole
// letter, as the screen counts them: the bytes kept in code page 437, where
// a byte is a character (the width, but one less before a "^c").
int CharactersKept(const std::string& word, int width) {
  const size_t kept = WholeLettersWithin(TheTable.WordCodePage, word, static_cast<size_t>(width));
  if (TheTable.WordCodePage == CodePage::kCodePage437) return static_cast<int>(kept);
  return static_cast<int>(StoredAsProgramForm(TheTable.WordCodePage, word.substr(0, kept)).size());
}

// Row 25 tells, before the pair is confirmed, which word the field will cut
// and to how many characters, as edit in the table tool refuses such a word.
// Nothing when both fit or the table lacks the field.
void WarnOfCutWords(const std::string& esperanto, const std::string& german) {
  const int esperanto_width = FieldWidth(kEsperantoField);
  const int german_width = FieldWidth(kGermanField);
  const bool esperanto_cut = esperanto_width > 0 && CutByField(esperanto, esperanto_width);
  const bool german_cut = german_width > 0 && CutByField(german, german_width);
  const int esperanto_kept = esperanto_cut ? CharactersKept(esperanto, esperanto_width) : 0;
  const int german_kept = german_cut ? CharactersKept(german, german_width) : 0;
  if (esperanto_cut && german_cut) {
    ShowWarningRow("ATENTU: la vortoj (E) kaj (D) estos tran^citaj al " + std::to_string(esperanto_kept) +
                   " kaj " + std::to_string(german_kept) + " signoj.");
  } else if (esperanto_cut || german_cut) {
    ShowWarningRow(std::string("ATENTU: la vorto ") + (esperanto_cut ? "(E)" : "(D)") + " estos tran^cita al " +
                   std::to_string(esperanto_cut ? esperanto_kept : german_kept) + " signoj.");
  }
}

// The number of the first record whose words are those `pair` would be
// stored with (as the record keeps them, cut to its fields), flagged
// deleted or not, as the trainer reads every record; 0 when there is none.
// A table whose records cannot be read is taken to hold none: the pair is
// then stored as the learner decides, and TableStatus is left as it was.
int32_t RecordHoldingPair(const NewWordPair& pair) {
  const int esperanto = FindField(TheTable, kEsperantoField), german = FindField(TheTable, kGermanField);
  if (esperanto < 0 || german < 0) return 0;
  const std::string record = WordPairRecord(TheTable, pair);
  const auto field_of = [](std::string_view bytes, const FieldDescriptor& field) {
    return bytes.substr(1 + field.Offset, field.Length);
  };
  const FieldDescriptor &f1 = TheTable.Fields[esperanto], &f2 = TheTable.Fields[german];
  const std::string_view new_esperanto = field_of(record, f1), new_german = field_of(record, f2);
  const int16_t status = TableStatus;
  int32_t found = 0, failed = 0;
  ForEachRecordBlock(TheTable, TheTable.RecordCount, failed, [&](const RecordBlock& block) {
    for (int32_t k = block.First; found == 0 && k < block.First + block.Count; ++k) {
      const std::string_view bytes = BlockRecordBytes(block, k);
      if (bytes.size() == record.size() && field_of(bytes, f1) == new_esperanto && field_of(bytes, f2) == new_german) {
        found = k;
      }
    }
  });
  TableStatus = status;
  return found;
}

// Row 25 tells, before the pair is confirmed, that the table holds it
// already, as it tells of a word cut: a pair typed twice would otherwise
// be drilled twice. True when it told.
bool WarnOfPairInTable(const NewWordPair& pair) {
  const int32_t k = RecordHoldingPair(pair);
  if (k == 0) return false;
  ShowWarningRow("ATENTU: la datenaro jam havas ^ci tiun vortparon (n-ro " + std::to_string(k) + ").");
  return true;
}

// The pair as the table stores it, in its code page. False, with the
// reason on row 25 and a key awaited, when a letter has no place there: the
// pair is then not stored as other letters.
bool StoredPair(const std::string& esperanto, const std::string& german, NewWordPair& stored) {
  const StoredText stored_esperanto = ProgramFormAsStored(TheTable.WordCodePage, esperanto);
  const StoredText stored_german = ProgramFormAsStored(TheTable.WordCodePage, german);
  if (stored_esperanto.Fits && stored_german.Fits) {
    stored = NewWordPair{stored_esperanto.Bytes, stored_german.Bytes, 1, 1};
    return true;
  }
  const StoredText& refused = stored_esperanto.Fits ? stored_german : stored_esperanto;
  ShowWarningRow(std::string("ATENTU: ") + CodePageName(TheTable.WordCodePage) + " ne havas la literon " +
                 refused.Refused + "; la paro ne estos konservita.");
  WaitForKey();
  return false;
}

// One pass: enter, show, decide. False when the learner is done, and after
// the pair that fills the table: the main menu then says so.
bool EnterOnePair() {
  WriteHeader();
  WriteText("(E) = ");
  const std::string esperanto = ReadLine();
  if (InputEnded()) return false;
  WriteText("(D) = ");
  const std::string german = ReadLine();
  if (InputEnded()) return false;
  ShowPairAgain(esperanto, german);
  NewWordPair stored;
  if (!StoredPair(esperanto, german, stored)) return !InputEnded();
  if (!WarnOfPairInTable(stored)) WarnOfCutWords(stored.Esperanto, stored.German);
  switch (AskDecision()) {
    case Decision::kStore:
      StorePair(stored);
      return !AddingRefused() && !TableWasReplaced();  // the main menu says what happened
    case Decision::kDrop:
      return true;
    default:
      return false;  // F, or no key will come to confirm the pair
  }
}

}  // namespace

bool AddingRefused() { return WordTableFull(TheTable) || !TakesNewWords(TheTable.WordCodePage); }

std::string TableFullWarning() {
  if (!TakesNewWords(TheTable.WordCodePage)) return UnknownCodePageWarning();
  return "ATENTU: la datenaro jam havas " + std::to_string(kMaxWordRecords) +
         " vortparojn; nenio plu estos aldonita.";
}

std::string UnknownCodePageWarning() {
  return "ATENTU: nekonata kodpa^go de la vortoj; nenio aldonebla (nelvas-table check).";
}

void AddWords() {
  if (AddingRefused()) return;
  while (EnterOnePair()) {
  }
}
