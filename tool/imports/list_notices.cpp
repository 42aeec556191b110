/*
 * Turns the findings of a list's check, held in a CheckedList, into sentences for the user.
 * RefusalOfList returns one reason for storing nothing, the first that applies, or an empty
 * string; ReportListNotices writes a line on the reports for each finding worth telling. Both
 * build their text with the helpers in the unnamed namespace, which change nothing they are given.
 * Where the remedy is another run of the import, ImportCommandWith rebuilds the user's command
 * from the ListOptions, quoted for the shell. The check must have filled in its counts and flags
 * before either is called, since nothing is computed again here.
 */
#include "tool/imports/list_notices.h"

#include <string_view>
#include <vector>

#include "text/text_conversion.h"
#include "tool/tool_commands.h"

namespace {

std::string OtherColumnsNotice(int lines) {
  return CountWith(lines, "line", "holds", "hold") +
         " more columns than the pair and its levels; those columns were not imported"
         " (--columns says which column is what)";
}

// The x-system's pairs and the letters they stand for.
constexpr const char* kXSystemPairs =
    "cx, gx, hx, jx, sx and ux for \u0109, \u011D, \u0125, \u0135, \u015D, \u016D";

// Why words written otherwise are stored as written: --as-written, or a
// table's own export, whose words are what the table held.
std::string WhyAsWritten(const CheckedList& checked) {
  return checked.OwnExport ? "as the table that the export comes from held them" : "as --as-written says";
}

// Speaks of words that stay as written and so gives the reason from WhyAsWritten; XSystemRefusal
// is its counterpart for a list that is turned down, and offers both ways out.
std::string XSystemNotice(const CheckedList& checked, const ListOptions& options) {
  return CountWith(checked.XSystemWords, "Esperanto word", "is", "are") + " written in the x-system (" +
         kXSystemPairs + "), and stored as written, " + WhyAsWritten(checked) + "; \"" +
         ImportCommandWith(options, "--x-system") + "\" stores the letters instead";
}

std::string XSystemRefusal(int words, const ListOptions& options) {
  return CountWith(words, "Esperanto word", "is", "are") + " written in the x-system (" + kXSystemPairs + "); \"" +
         ImportCommandWith(options, "--x-system") + "\" stores the letters, --as-written the words as written";
}

std::string HSystemNotice(int words) {
  return CountWith(words, "Esperanto word", "holds", "hold") +
         " ch, gh, hh, jh, sh or au, as the h-system writes \u0109, \u011D, \u0125, \u0135, \u015D, \u016D, and " +
         (words == 1 ? "is" : "are") +
         " stored as written; if the list is in the h-system, write those letters as they are, or as cx, gx, hx, "
         "jx, sx, ux and give --x-system (no program can tell the h-system from compounds such as flughaveno)";
}

// The half sentence that the notice and the refusal share. It ends without a stop, so that
// LostLettersNotice can go on with ", and" and LostLettersRefusal with a semicolon.
std::string LostLettersHint(int words) {
  return CountWith(words, "Esperanto word", "holds", "hold") +
         " \"?\" where a letter belongs, as a list saved in a code page without \u0109, \u011D, \u0125, \u0135, "
         "\u015D, \u016D (Windows' \"ANSI\") loses them";
}

std::string LostLettersNotice(const CheckedList& checked) {
  const int words = checked.LostLetterWords;
  return LostLettersHint(words) + ", and " + (words == 1 ? "is" : "are") + " stored as written, " +
         WhyAsWritten(checked);
}

std::string LostLettersRefusal(int words) {
  return LostLettersHint(words) + "; save the list again as UTF-8 where it was written, or give --as-written to "
                                  "store the words as they are";
}

// A word for the shell: as it is when it holds nothing the shell reads
// otherwise, else in single quotes.
std::string ShellWord(const std::string& word) {
  // An empty word is not plain: it has to become '' or the shell would drop the argument
  // altogether.
  const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789_./,:=+-@%^") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the word closes the quoting, adds
  // an escaped quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The header line's columns of names that import does not know: "Beispiel" (column 3), ...
std::string UnknownColumnsNotice(const std::vector<UnknownColumn>& unknown) {
  std::string names;
  for (const UnknownColumn& column : unknown) {
    names += (names.empty() ? "\"" : ", \"") + column.Name + "\" (column " + std::to_string(column.Column) + ")";
  }
  // The std::string around the choice is needed because two plain literals cannot be joined with
  // +.
  return "the header line names " + std::string(unknown.size() == 1 ? "a column" : "columns") +
         " that import does not know, not imported: " + names;
}

// Why the columns of a list without names seem reversed, and the options
// that read it either way.
std::string ReversedColumnsRefusal(const ListLanguages& languages) {
  // Either count alone gives a reason, and with both above 0 they are joined by ", and ". With
  // both at 0 the sentence would have no reason in it, so this is meant for a list whose
  // ColumnsReversed is set.
  std::string why;
  if (languages.EsperantoLooksGerman > 0) {
    why = CountOf(int(languages.EsperantoLooksGerman), "word") + " of the first column, the Esperanto one, " +
          (languages.EsperantoLooksGerman == 1 ? "has" : "have") + " a German article or letter (der, die, das, "
          "\u00E4, \u00F6, \u00FC, \u00DF)";
  }
  if (languages.GermanHoldsEsperanto > 0) {
    why += (why.empty() ? "" : ", and ") + CountOf(int(languages.GermanHoldsEsperanto), "word") +
           " of the second column, the German one, " + (languages.GermanHoldsEsperanto == 1 ? "has" : "have") +
           " Esperanto letters (\u0109, \u011D, \u0125, \u0135, \u015D, \u016D)";
  }
  return "the columns seem to stand the other way round: " + why +
         "; --columns de,eo reads the German word first, --columns eo,de stores the list as it stands";
}

// "--encoding cp1252 or --encoding cp437".
std::string EncodingOptions(const std::vector<ListEncoding>& encodings) {
  std::string options;
  for (const ListEncoding encoding : encodings) {
    options += (options.empty() ? "--encoding " : " or --encoding ") + std::string(EncodingOption(encoding));
  }
  return options;
}

bool Holds(const std::vector<ListEncoding>& encodings, ListEncoding wanted) {
  for (const ListEncoding encoding : encodings) {
    if (encoding == wanted) return true;
  }
  return false;
}

// What to do with a list that is not valid in the encoding it was read in;
// only encodings that read every line of it are named.
std::string EncodingAdvice(const CheckedList& checked) {
  // Asked first, so the encodings in Readers play no part in the advice for a UTF-16 list.
  if (checked.Utf16) return "save the list again, as UTF-8 or as UTF-16 (\"Unicode\")";
  if (checked.Readers.empty()) {
    // UTF-16 without its mark and UTF-32 are told apart before (list_kind.h).
    return "the list holds NUL bytes, which no list of words holds: it is no text, or text in an encoding that "
           "import does not read; save it as UTF-8";
  }
  // Outranks the other readers: a list that is valid UTF-8 needs no --encoding, even if cp1252
  // would read each line as well.
  if (Holds(checked.Readers, ListEncoding::kUtf8)) return "the list is valid UTF-8, which is read without --encoding";
  const std::string options = EncodingOptions(checked.Readers);
  // The string_view makes this a comparison of characters, not of addresses. The answer decides
  // which remedy comes first: saving as UTF-8 for a list that was read as UTF-8, the --encoding
  // options for one read otherwise.
  if (std::string_view(checked.EncodingRead) == "UTF-8") {
    return "save the list as UTF-8, or give " + options + " for a list saved so";
  }
  return "give " + options + " for a list saved so, or save the list as UTF-8";
}

std::string Latin1ControlsNotice(const CheckedList& checked) {
  // UTF-8 is left out so that the notice does not offer it as an --encoding.
  std::vector<ListEncoding> others;
  for (const ListEncoding encoding : checked.Readers) {
    if (encoding != ListEncoding::kUtf8) others.push_back(encoding);
  }
  std::string notice = CountWith(checked.Latin1ControlLines, "line", "holds", "hold") +
                       " bytes from 0x80 to 0x9F, which Latin-1 reads as control characters";
  // cp1252 is named alone even when further encodings read the list; those are listed only when it
  // is not among them.
  if (Holds(others, ListEncoding::kCp1252)) return notice + "; a list saved on Windows is read with --encoding cp1252";
  return others.empty() ? notice : notice + "; the list reads with " + EncodingOptions(others);
}

}  // namespace

// Builds the command from the operands and options the user gave, with `added` as the last option.
// Operands table and words.csv with encoding cp1252 and --x-system added give "nelvas-table import
// table words.csv --encoding cp1252 --x-system".
std::string ImportCommandWith(const ListOptions& options, const std::string& added) {
  std::string operands, given;
  bool operand_like_option = false;
  for (const std::string& operand : options.Operands) {
    operands += " " + ShellWord(operand);
    // A lone "-" does not count as looking like an option, hence the test for more than one
    // character.
    operand_like_option = operand_like_option || (operand.size() > 1 && operand[0] == '-');
  }
  for (const auto& [name, value] : options.GivenOptions) {
    // Without this, the suggested command would still be a dry run, or keep the words as written
    // against the option added. `added` is compared whole, dashes included, so an option given
    // before is dropped as a repeat only when `added` is a bare name without a value.
    if (name == "dry-run" || name == "as-written" || "--" + name == added) continue;
    // An option with an empty value is written as a bare flag.
    given += " --" + name + (value.empty() ? "" : " " + ShellWord(value));
  }
  given += " " + added;
  // A TABLE or LIST named like an option ("-x.csv") comes after "--".
  return "nelvas-table import" + (operand_like_option ? given + " --" + operands : operands + given);
}

// The order of the tests is the order of precedence: the user hears of one reason at a time, and a
// list that cannot be decoded is not judged by its columns or spelling. An empty result means that
// the list is not refused.
std::string RefusalOfList(const CheckedList& checked, const std::string& list_name, const ListOptions& options) {
  if (!checked.KindRefusal.empty()) return list_name + ": " + checked.KindRefusal;
  if (checked.UndecodableLines > 0) {
    return CountOf(checked.UndecodableLines, "line") + " of " + list_name +
           (checked.UndecodableLines == 1 ? " is" : " are") + " not valid " + checked.EncodingRead + "; " +
           EncodingAdvice(checked);
  }
  if (!checked.ListProblem.empty()) return list_name + ": " + checked.ListProblem + "; --separator names another";
  if (checked.ColumnsReversed) return list_name + ": " + ReversedColumnsRefusal(checked.Languages);
  // Lost letters go before the x-system: with 2 such words and 5 in the x-system, only the 2 are
  // told. The x-system refusal below is thus reached with LostLetterWords at 0.
  if (checked.WrittenOtherwise && checked.LostLetterWords > 0) {
    return list_name + ": " + LostLettersRefusal(checked.LostLetterWords);
  }
  if (checked.WrittenOtherwise) return list_name + ": " + XSystemRefusal(checked.XSystemWords, options);
  return "";
}

// True exactly when RefusalOfList would return the lost letters refusal. It repeats the conditions
// tested before that one, so a new refusal placed ahead of it there must be added here too.
bool RefusedOnlyForLostLetters(const CheckedList& checked) {
  return checked.WrittenOtherwise && checked.LostLetterWords > 0 && checked.KindRefusal.empty() && checked.UndecodableLines == 0 &&
         checked.ListProblem.empty() && !checked.ColumnsReversed;
}

// The notices are independent of each other, and several can appear for one list. Texts that carry
// words from the list or the command line go through PrintableUtf8; those made of fixed words,
// counts and encoding options are written directly. WrittenOtherwise is not looked at, though some
// texts speak of words as stored, so the caller decides when they apply.
void ReportListNotices(const CheckedList& checked, const std::string& list_name, const ListOptions& options,
                       ListReports& reports) {
  const std::string name = PrintableUtf8(list_name);
  for (const std::string& notice : checked.KindNotices) reports << name << ": " << PrintableUtf8(notice) << '\n';
  if (!checked.ColumnsDisagreement.empty()) {
    reports << name << ": " << PrintableUtf8(checked.ColumnsDisagreement) << '\n';
  }
  if (!checked.UnknownColumns.empty()) {
    reports << name << ": " << PrintableUtf8(UnknownColumnsNotice(checked.UnknownColumns)) << '\n';
  }
  // The notice recommends --columns, which is of no use to someone who has already chosen the
  // columns.
  if (checked.OtherColumnLines > 0 && !checked.ColumnsChosen) {
    reports << name << ": " << OtherColumnsNotice(checked.OtherColumnLines) << '\n';
  }
  if (checked.DroppedFromHtml > 0) {
    const int dropped = checked.DroppedFromHtml;
    reports << name << ": " << dropped << (dropped == 1 ? " sound reference or comment" : " sound references or comments")
            << " ([sound:...], <!-- ... -->) dropped from the words, which hold only their text\n";
  }
  if (checked.Latin1ControlLines > 0) reports << name << ": " << Latin1ControlsNotice(checked) << '\n';
  if (checked.Utf8ReadOtherwise) {
    reports << name << ": the list is valid UTF-8, whose letters beyond ASCII --encoding "
            << EncodingOption(checked.Encoding) << " reads as other characters; without --encoding they are read as"
            << " UTF-8\n";
  }
  if (checked.XSystemWords > 0) reports << name << ": " << PrintableUtf8(XSystemNotice(checked, options)) << '\n';
  // A list keeps to one way: the "gh" of flughaveno in a list that writes
  // ĝ as "gx", or as "ĝ", is no h-system.
  if (checked.HSystemWords > 0 && checked.XSystemWords == 0 && checked.LetterWords == 0) {
    reports << name << ": " << HSystemNotice(checked.HSystemWords) << '\n';
  }
  if (checked.LostLetterWords > 0) reports << name << ": " << LostLettersNotice(checked) << '\n';
}
