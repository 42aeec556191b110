// The review log "nelvas-reviews.tsv": one line per verdict of the trainer,
// appended as the verdict is applied, read by the table tool's due and
// history and by the trainer's due drill. Where the session journal
// (journal/journal_line.h) tells what a run did, the review log tells what
// became of each word, so that each word's memory can be followed.
//
// The file is UTF-8 text: a header line naming the columns (ReviewHeader),
// then one line per verdict, fields separated by tabs, ended by LF:
//
//   FIELD         CONTENT
//   time          when the verdict was applied, "2024-05-01T18:02:11+02:00"
//                 (local time with the offset from UTC, as the journal writes it)
//   table         the table's file name as the journal names it
//   esperanto     the Esperanto word, trimmed, as export writes it
//   german        the German word, trimmed, as export writes it
//   direction     "D->E" (asked German, level field F12) or "E->D" (F21)
//   verdict       "right" or "wrong"
//   drill         "normal", "choice" or "due" for the trainer's drills;
//                 "import" for a line another program's history brought in
//   level_before  the level in that direction before the verdict, 0 to 9
//   level_after   the level after it, by the level rule
//
// A tab, LF, CR or "\" in a text field is escaped as "\t", "\n", "\r" and
// "\\", as the journal escapes the table name. A pair is known by its two
// words, never by its record number: records move with delete, pack,
// dedupe and merge. A log whose first line is not the header is foreign: it
// is read by no one and appended to by no one.
#ifndef NELVAS_REVIEWS_REVIEW_LINE_H_
#define NELVAS_REVIEWS_REVIEW_LINE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "text/code_pages.h"

constexpr const char* kReviewLogFileName = "nelvas-reviews.tsv";

// The drill field's words. kImportedDrill marks a line that an import wrote
// from another program's history, not a verdict of this trainer.
constexpr const char* kNormalDrill = "normal";
constexpr const char* kChoiceDrill = "choice";
constexpr const char* kDueDrill = "due";
constexpr const char* kImportedDrill = "import";

// The longest line that is read: two words of at most 255 bytes each, each
// UTF-8 character of up to 3 bytes and escaped, and a table name of at most
// PATH_MAX bytes. A longer line is damaged.
constexpr size_t kLongestReviewLine = 2 * 4096 + 4 * 1024;

// One verdict.
struct ReviewEntry {
  std::string Time;       // ISO 8601 local time with offset
  std::string Table;      // the table's file name as the journal names it
  std::string Esperanto;  // the Esperanto word, trimmed, UTF-8
  std::string German;     // the German word, trimmed, UTF-8
  int Direction = 0;      // 1 D->E, 2 E->D
  bool Right = false;     // the verdict
  std::string Drill;      // kNormalDrill, kChoiceDrill, kDueDrill or kImportedDrill
  int LevelBefore = 0;    // 0 to 9
  int LevelAfter = 0;     // 0 to 9
};

// A line as read, its fields as views into the line where they need no
// unescaping (the text fields hold their escapes still: UnescapeReviewText).
struct ReviewFields {
  std::string_view Time;       // as written
  std::string_view Table;      // escaped
  std::string_view Esperanto;  // escaped
  std::string_view German;     // escaped
  int64_t Day = 0;             // the calendar date of Time, as days since 1970-01-01
  int Direction = 0;           // 1 or 2
  bool Right = false;          // the verdict
  std::string_view Drill;      // the drill field as written
  int LevelBefore = 0;         // 0 to 9
  int LevelAfter = 0;          // 0 to 9
};

// The stored bytes of a word without the blanks that fill its field.
std::string_view WithoutTrailingBlanks(std::string_view text);

// The header line, without its line end.
const std::string& ReviewHeader();
// Whether `line` is the header, also after a UTF-8 byte-order mark or before a CR.
bool IsReviewHeader(std::string_view line);
// The line for `entry`, ended by LF.
std::string FormatReviewLine(const ReviewEntry& entry);
// The same line appended to `out`, for a writer of many lines at once.
void AppendReviewLine(std::string& out, const ReviewEntry& entry);
// A line in two steps, for a writer of many lines of few pairs (an import
// of another trainer's history): the fields between the time and the
// direction ("\t" table "\t" esperanto "\t" german "\t", escaped) made once
// per pair, then each line from its time, those fields and the rest.
void AppendReviewWords(std::string& out, std::string_view table, std::string_view esperanto, std::string_view german);
void AppendReviewLineOfWords(std::string& out, std::string_view time, std::string_view words, int direction,
                             bool right, std::string_view drill, int level_before, int level_after);
// Splits one line (without its line end) in place; false for a damaged
// line and for the header. The views point into `line`.
bool ParseReviewLine(std::string_view line, ReviewFields& fields);
// A text field's bytes without their escapes; false for a broken escape.
bool UnescapeReviewText(std::string_view escaped, std::string& text);
// Appends `text` with its tab, LF, CR and "\" escaped.
void AppendEscapedReviewText(std::string& out, std::string_view text);
// The words of a pair as the log names them, from the bytes a table of
// code page `page` stores (in code page 437 the program's "^c" forms in the
// Esperanto word): without the blanks that fill the field, in UTF-8, as
// export writes them.
void AppendLoggedEsperanto(std::string& out, CodePage page, std::string_view stored);
void AppendLoggedGerman(std::string& out, CodePage page, std::string_view stored);
// "D->E" for direction 1, "E->D" for 2.
const char* DirectionLabel(int direction);

#endif  // NELVAS_REVIEWS_REVIEW_LINE_H_
