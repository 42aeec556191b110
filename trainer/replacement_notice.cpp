/*
 * Words the news of a replaced table for two readers. ReplacementNoticeText turns a
 * TableReplacement into screen text, which ShowReplacementNotice puts on the warning row, while
 * BesideTableProblem builds an English line from RunFile with its paths in UTF-8.
 */
#include "trainer/replacement_notice.h"

#include "shell/prompts.h"
#include "text/text_conversion.h"
#include "trainer/table_name.h"

namespace {

// The last component of a file name, as the screen shows it.
std::string ShownFileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return ScreenTextOf(slash == std::string::npos ? path : path.substr(slash + 1));
}

// "1 konflikto", "2 konfliktoj".
std::string ConflictCount(size_t count) {
  return std::to_string(count) + (count == 1 ? " konflikto" : " konfliktoj");
}

std::string CarriedInText(const TableReplacement& replacement) {
  if (replacement.ConflictWords.empty()) {
    return "ATENTU: alia programo anstata\xA3igis la datenaron; ^ci tiu sesio estas en ^gi.";
  }
  // For two conflict words a and b the row ends "2 konfliktoj, restas la via: a, b". The count
  // comes before the words.
  std::string text = "ATENTU: datenaro anstata\xA3igita; " + ConflictCount(replacement.ConflictWords.size()) +
                     ", restas la via: ";
  for (size_t i = 0; i < replacement.ConflictWords.size(); ++i) text += (i > 0 ? ", " : "") + replacement.ConflictWords[i];
  return text;
}

std::string Quoted(const std::string& text) { return "\"" + PrintableUtf8(text) + "\""; }

}  // namespace

std::string ReplacementNoticeText(const TableReplacement& replacement) {
  switch (replacement.Outcome) {
    case ReplacementOutcome::kCarriedIn:
      return CarriedInText(replacement);
    case ReplacementOutcome::kWrittenBeside:
      return "ATENTU: la nova datenaro ne estas uzebla; la sesio da\xA3ras en " + ShownFileName(replacement.BesidePath) +
             ".";
    case ReplacementOutcome::kNotWritten:
      return "ATENTU: la datenaro malaperis; nenio plu estos skribita: " + replacement.Reason;
    case ReplacementOutcome::kNone:
      break;
  }
  return "";
}

// Empty text stands for no replacement, and the false returned then lets the main menu show a
// write warning on that row instead.
bool ShowReplacementNotice() {
  const std::string text = ReplacementNoticeText(LatestReplacement);
  if (text.empty()) return false;
  ShowWarningRow(text);
  return true;
}

// Depends on RunFile.BesideReason and not on LatestReplacement, so it does not matter which notice
// the menu showed last.
std::string BesideTableProblem() {
  if (RunFile.BesideReason.empty()) return "";
  return "the table " + Quoted(RunFile.NamedPath) + " was replaced while the trainer ran, and the new file could not be taken (" +
         RunFile.BesideReason + "): this run's table was written beside it as " + Quoted(RunFile.Path);
}
