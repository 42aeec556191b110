// Adding word pairs: the learner types a pair, checks it on the screen and
// stores it as a new last record on level 1 in both directions.
#include <string>

#include "console/screen.h"
#include "maintenance/maintenance.h"
#include "pairs/word_pairs.h"
#include "shell/prompts.h"
#include "shell/run_levels.h"
#include "shell/shell_state.h"

namespace {

// Shown on the last row while the table holds as many records as it may:
// a pair confirmed then is not stored.
std::string TableFullWarning() {
  return "ATENTU: la datenaro jam havas " + std::to_string(kMaxWordRecords) +
         " vortparojn; nenio plu estos aldonita.";
}

// The learner's answer to "Korekte ?".
enum class Decision {
  kStore,       // J: store the pair and take the next
  kDrop,        // N: forget the pair and take the next
  kFinish,      // F: forget the pair and leave
  kInputEnded,  // no key will come
};

void WriteHeader() {
  ResetScreen();
  if (TheTable.RecordCount >= kMaxWordRecords) ShowWarningRow(TableFullWarning());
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
void StorePair(const std::string& esperanto, const std::string& german) {
  const NewWordPair pair{esperanto, german, 1, 1};
  if (StoreWordPair(TheTable, pair) != StoreOutcome::kTableFull) CountNewPair(pair);
}

// One pass: enter, show, decide. False when the learner is done.
bool EnterOnePair() {
  WriteHeader();
  WriteText("(E) = ");
  const std::string esperanto = ReadLine();
  if (InputEnded()) return false;
  WriteText("(D) = ");
  const std::string german = ReadLine();
  if (InputEnded()) return false;
  ShowPairAgain(esperanto, german);
  switch (AskDecision()) {
    case Decision::kStore:
      StorePair(esperanto, german);
      return true;
    case Decision::kDrop:
      return true;
    default:
      return false;  // F, or no key will come to confirm the pair
  }
}

}  // namespace

void AddWords() {
  while (EnterOnePair()) {
  }
}
