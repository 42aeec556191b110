// A whole word list read and checked before anything of it is stored.
//
// The import takes one decision for the whole list: the list is read to its
// end, its dialect decided from all of its lines, and every line checked
// against the table's fields. Only then does the import store the pairs, or
// nothing at all when a line cannot be decoded (a list saved in another
// encoding would else leave half of its pairs with wrong letters).
#ifndef NELVAS_TOOL_IMPORTS_WORD_LIST_H_
#define NELVAS_TOOL_IMPORTS_WORD_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tool/lists/import_line.h"
#include "tool/lists/list_dialect.h"
#include "tool/lists/list_encoding.h"
#include "tool/lists/list_line.h"
#include "tool/lists/list_lines.h"
#include "tool/lists/utf16_text.h"

// What the command line says about the list.
struct ListOptions {
  int StartLevel = 1;                           // the levels of pairs without levels
  ListEncoding Encoding = ListEncoding::kUtf8;  // --encoding
  DialectChoices Dialect;                       // --separator and --columns
  WordRules Words;                              // --x-system
  bool KeepDuplicates = false;                  // --keep-duplicates: store pairs the table holds already
  bool AsWritten = false;                       // --as-written: store a list that seems written otherwise
  bool DryRun = false;                          // --dry-run: say what would be stored, and store nothing
  // The command as given, to name it again in a hint with another option:
  std::vector<std::string> Operands;                                // TABLE and LIST
  std::vector<std::pair<std::string, std::string>> GivenOptions;    // each option's name and value
  std::string ReviewLog;                        // where another trainer's history goes (--reviews); empty: nowhere
  std::string ReviewTable;                      // the table's name as the review log names it
};

// A pair of the list, ready to store; its words, in the table's form and
// not padded, lie in the CheckedList's Words (or, where they did not fit
// in their line, in its SpilledWords). A list of tens of thousands of
// pairs takes a few bytes a pair so, instead of three strings each.
struct ListedPair {
  int Line;                  // its line number, from 1
  size_t At;                 // where its Esperanto word starts in Words; the German word follows it
  uint16_t EsperantoLength;  // a word fits in its field, and a record holds less than 64 KB
  uint16_t GermanLength;
  uint8_t LevelDE;           // the level for F12, 0 to 9
  uint8_t LevelED;           // the level for F21, 0 to 9
  bool Deleted;              // stored with the deletion flag "*", as it was exported
  bool Spilled;              // its words lie in SpilledWords, At counting there
};

// A line that is not stored, and why.
struct LineRefusal {
  int Line;             // its line number, from 1
  std::string Problem;  // the reason, for "<list>:<line>: <reason>; not stored"
};

// A review of another trainer's history, to be written to the review log
// once its pair is stored.
struct ForeignReview {
  int Line;          // the line of the pair it reviewed, from 1
  int Direction;     // 1 D->E (F12), 2 E->D (F21)
  bool Right;        // the verdict
  int64_t Time;      // when, in seconds since the epoch
  int LevelBefore;   // the level before it, by the level rule from the first review on
  int LevelAfter;    // the level after it
};

struct CheckedList {
  std::vector<ListedPair> Pairs;        // in the order of the list
  // The words of Pairs: the text the lines were read into, each pair's
  // words written over the bytes of its own line once it was read. A word
  // in the table's form is never longer than it is written in the list, so
  // they fit there, and the list's words take no memory beside its text.
  std::string Words;
  std::string SpilledWords;             // the words of pairs longer than their line, should a rule make some
  std::vector<LineRefusal> Refusals;    // in the order of the list
  int UndecodableLines = 0;             // lines not valid in the list's encoding; then Pairs stays empty
  ListEncoding Encoding = ListEncoding::kUtf8;  // the encoding the list was read in, by --encoding
  const char* EncodingRead = "UTF-8";   // its name for a message; "UTF-16" for a list with that byte-order mark
  bool Utf16 = false;                   // the list is UTF-16, by its byte-order mark
  std::vector<ListEncoding> Readers;    // for a list not UTF-8 or not readable: the encodings that read it
  int Latin1ControlLines = 0;           // read as Latin-1: lines with bytes from 0x80 to 0x9F
  bool Utf8ReadOtherwise = false;       // a list of UTF-8 letters beyond ASCII read in another encoding
  std::string ListProblem;              // a statement of the list that cannot be followed; then Pairs stays empty
  int OtherColumnLines = 0;             // lines with text in columns that are not imported
  int DroppedFromHtml = 0;              // sound references and comments dropped from the words of stored pairs
  bool ColumnsChosen = false;           // --columns said which column is what
  std::string ColumnsDisagreement;      // how the list names its columns otherwise than --columns; empty when not
  std::vector<UnknownColumn> UnknownColumns;  // columns the header line names with unknown names, not imported
  int XSystemWords = 0;                 // Esperanto words with x-system pairs left as written
  int HSystemWords = 0;                 // Esperanto words with h-system pairs (ch, au, ...), as written
  int LostLetterWords = 0;              // Esperanto words with a "?" where a letter was lost, as written
  int LetterWords = 0;                  // Esperanto words with one of the letters ĉ ĝ ĥ ĵ ŝ ŭ itself
  ListLanguages Languages;              // what the stored pairs' words show of their language
  bool ColumnsReversed = false;         // the columns seem to stand the other way round, and no option said so
  bool OwnExport = false;               // the list is a table's own export, by its header line
  bool WrittenOtherwise = false;        // words in the x-system or with lost letters, no --as-written, no own export
  bool ReadFailed = false;              // the list could not be read to its end
  std::string KindRefusal;              // why the file is refused whole (UTF-32, another program's file that
                                        // cannot be read); then Pairs stays empty
  std::vector<std::string> KindNotices; // what of another program's file was passed over, one notice each
  std::vector<ForeignReview> KindReviews;         // the history another trainer's file keeps, by line
};

// The words of a pair of `list`.
inline std::string_view WordsHolding(const CheckedList& list, const ListedPair& pair) {
  return pair.Spilled ? list.SpilledWords : list.Words;
}
inline std::string_view EsperantoOf(const CheckedList& list, const ListedPair& pair) {
  return WordsHolding(list, pair).substr(pair.At, pair.EsperantoLength);
}
inline std::string_view GermanOf(const CheckedList& list, const ListedPair& pair) {
  return WordsHolding(list, pair).substr(pair.At + pair.EsperantoLength, pair.GermanLength);
}

// Judges the lines of a UTF-16 list, whatever --encoding says: its
// byte-order mark, at the reader's place, is sure. Its text is read whole
// (UTF-16 has no line end of one byte to read up to), then checked as the
// UTF-8 it stands for.
CheckedList CheckUtf16WordList(ListReader& list, Utf16Order order, ListOptions options, const WordWidths& widths);

// Reads the text list `list` from where it stands to its end and judges its lines.
CheckedList CheckTextWordList(ListReader& list, const ListOptions& options, const WordWidths& widths);

// Judges the lines of `text`, UTF-8 made from another program's file, as
// CheckWordList judges a list's.
CheckedList CheckWordListText(const std::string& text, const ListOptions& options, const WordWidths& widths);

#endif  // NELVAS_TOOL_IMPORTS_WORD_LIST_H_
