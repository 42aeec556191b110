// The word pairs of a table: which fields hold the two words and their
// levels, how a direction maps onto them, reading and writing a level
// field, storing a new pair, and the walk over every record.
//
// A word table holds one pair per record:
//
//   FIELD  TYPE  HOLDS
//   F1     C     the Esperanto word, in the program's text form
//   F2     C     the German word
//   F12    N     the level German to Esperanto (direction 1, key D, "D->E")
//   F21    N     the level Esperanto to German (direction 2, key E, "E->D")
//
// Both programs use this module: the trainer and the table tool. It knows
// nothing of the console nor of a run of the trainer: the levels of the
// run's table, kept in step with its level counts, are shell/run_levels.h;
// the level prompt is shell/level_prompt.h.
#ifndef NELVAS_PAIRS_WORD_PAIRS_H_
#define NELVAS_PAIRS_WORD_PAIRS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "table/word_table.h"

constexpr int kDirectionGermanToEsperanto = 1;  // key D, column "D->E", level field "F12"
constexpr int kDirectionEsperantoToGerman = 2;  // key E, column "E->D", level field "F21"
constexpr int kLevels = 10;                     // levels 0 to 9

constexpr const char* kEsperantoField = "F1";
constexpr const char* kGermanField = "F2";
constexpr const char* kLevelFieldDE = "F12";  // German to Esperanto, "D->E"
constexpr const char* kLevelFieldED = "F21";  // Esperanto to German, "E->D"

// The most records a word table may hold: the trainer counts words and
// levels in 16-bit numbers, so it refuses a larger table.
constexpr int32_t kMaxWordRecords = 65535;

// 1 for the direction key 'D', 2 for any other key.
int DirectionOfKey(char key);

// The level rule of the drills: a right answer raises a word one level, up
// to 9; a wrong one lowers it one level, but never below 1, and a word on
// level 0 stays there when it is answered wrong. The import of another trainer's history applies it
// to each of its reviews.
int LevelAfterVerdict(int old_level, bool right);
// "F12" for direction 1, "F21" for direction 2.
const char* LevelField(int direction);
// The field of the word that `direction` asks: "F2" (German) for
// direction 1, "F1" (Esperanto) for direction 2.
const char* AskedWordField(int direction);
// The field of the word that answers it: "F1" for direction 1, "F2" for 2.
const char* AnswerWordField(int direction);

// The same for the level field `field` of `table`'s current record.
int ReadLevelOf(const WordTable& table, const char* field);
// Where ReadLevelOf finds the level of `field` as the one digit it holds:
// the place in the record window of the first field of that name, when it
// is numeric and one character wide; -1 when the level is read otherwise.
// A walk over records that lie in a block reads the digit there.
int OneDigitLevelPlace(const WordTable& table, const char* field);
// The level that the byte of such a one-digit field gives: its digit, or
// -1 when it is none and ReadLevelOf reads the field in full instead.
inline int LevelOfDigit(char digit) { return digit >= '0' && digit <= '9' ? digit - '0' : -1; }
// `number` rounded to a whole number, halves away from zero, as std::lround
// rounds it: for a finite number within 2^52 (the callers' levels lie
// within 10^9). Worked out here and not by the math library, which the
// table tool is linked without (reviews/math_library.h).
int64_t RoundHalfAwayFromZero(double number);
// Writes `level` into the level field `field` of `table`'s current record,
// as WriteLevel does for TheTable.
void WriteLevelField(WordTable& table, const char* field, int level);
// The value that WriteLevelField stores for `level`: its digits as text,
// so that a level field of character type gets the digit rather than
// blanks, and as a number. The table tool's edit forms a level so.
FieldValue LevelFieldValue(int level);
// The first byte of `word` (in the table's form) that the trainer's screens
// would act on instead of showing it, a control byte below 32 or 127; -1
// when it holds none. Byte 0 counts too: words are padded with blanks, never
// with zeros. No word of a pair may hold one.
int FirstControlByte(std::string_view word);


// The word in the field `field` of `table`'s current record in the
// program's text form: GetText's bytes, padding and all, read from the
// table's code page (the same bytes in code page 437). What the trainer
// shows, judges and looks up.
std::string GetWord(const WordTable& table, const char* field);

// A new pair, its words as the table stores them: in the table's code
// page (WordCodePage), which is the program's text form in code page 437.
struct NewWordPair {
  std::string Esperanto;  // for F1, not padded
  std::string German;     // for F2, not padded
  int LevelDE;            // for F12, 0 to 9
  int LevelED;            // for F21, 0 to 9
  bool Deleted = false;   // stored with the deletion flag "*", as an export of a deleted record has it
};

// A new pair whose words lie elsewhere, as NewWordPair holds them: an
// import stores its list's words without copying each into strings first.
struct WordPairView {
  std::string_view Esperanto;  // for F1, not padded
  std::string_view German;     // for F2, not padded
  int LevelDE;                 // for F12, 0 to 9
  int LevelED;                 // for F21, 0 to 9
  bool Deleted = false;        // stored with the deletion flag "*"
};

inline WordPairView ViewOfPair(const NewWordPair& pair) {
  return {pair.Esperanto, pair.German, pair.LevelDE, pair.LevelED, pair.Deleted};
}

// What became of a pair to store.
enum class StoreOutcome {
  kStored,       // the pair is the new last record
  kTableFull,    // the table holds kMaxWordRecords records: nothing was written
  kWriteFailed,  // a write failed (TableStatus says why, as AppendRecord would); the table holds the records before
};

// Whether `table`, with `pending` records about to join it, holds as many
// records as a word table may: a header count beyond kMaxWordRecords would
// lock the learner out of the table at the next start.
inline bool WordTableFull(const WordTable& table, int32_t pending = 0) {
  return table.RecordCount + pending >= kMaxWordRecords;
}

// The record of a new pair in `table` (RecordLength bytes, deletion flag
// first): blanks, the words padded (PaddedWord), each level as its digit
// right-aligned in its field (StoredLevelText), each text cut to its
// field, a word before a whole letter (WholeLettersWithin: never "^" alone
// for "^c", never half a UTF-8 letter); "*" as flag when the pair is deleted. A field the table lacks is
// left blank. These are the bytes that StoreWordPair writes.
std::string WordPairRecord(const WordTable& table, const NewWordPair& pair);

// New pairs gathered as whole records, for a table tool that stores
// thousands of pairs in a few large writes instead of several per pair.
struct WordPairBlock {
  std::string Records;  // whole records of the table, as WordPairRecord makes them
  int32_t Count = 0;    // how many records Records holds
  // The fields F1, F2, F12 and F21 of the table (-1 for one it lacks),
  // looked up by name once a block instead of four times a pair.
  int FieldIndices[4] = {};
  bool FieldsFound = false;
};
// Adds `pair` to `block` as the record WordPairRecord makes; kTableFull,
// with nothing added, when the table with the block would exceed the
// record limit, kStored otherwise.
StoreOutcome AddWordPairToBlock(const WordTable& table, const NewWordPair& pair, WordPairBlock& block);
// The same for a pair whose words lie elsewhere.
StoreOutcome AddWordPairViewToBlock(const WordTable& table, const WordPairView& pair, WordPairBlock& block);
// Appends the block's records to `table` with AppendMarkedRecordBlock (records
// and end-of-file marker in one write, then the count, so that a run
// killed at any moment leaves only whole records counted) and empties the
// block. Returns that write's status; `appended` tells how many
// reached the table.
int16_t AppendWordPairs(WordTable& table, WordPairBlock& block, int32_t& appended);

// Appends `pair` as a new last record of `table`, each word padded with
// blanks (PaddedWord), each level as its digit right-aligned in the field.
// The trainer reads a record flagged deleted like any other; other programs
// hide it, as they did in the table that the pair was exported from.
// A write that fails takes the new record back: the count and the
// end-of-file marker stand as before, so the table never holds half a pair.
StoreOutcome StoreWordPair(WordTable& table, const NewWordPair& pair);
// The word with 9 blanks appended, again and again, until it is longer than
// 80 characters; cut at 255. A stored word thus fills any field of up to 81
// characters with blanks, whatever the storage puts behind a short text.
std::string PaddedWord(std::string word);
// A stored word without the blanks that fill its field (as GetValue reads
// a character field), as a view into it.
std::string_view WithoutFillingBlanks(std::string_view text);
// `level` as the level field `field` of `table` holds a new pair's level:
// the digit right-aligned, with blanks before it in a field wider than one
// character, since a number followed by blanks would read back as 0.
std::string StoredLevelText(const WordTable& table, const char* field, int level);

// Visits every record of `table` from record 1 on, in order: each is the
// current record while `visit(record)` runs, and `visit` returns false to
// end the walk early. One read per record; EndOfTable is set once the walk
// has passed the last record. A table without records is not visited.
template <typename Visit>
void ForEachRecord(WordTable& table, Visit&& visit) {
  EndOfTable = table.RecordCount < 1;
  if (EndOfTable) return;
  GoToRecord(table, 1);
  for (int32_t record = 1; !EndOfTable; ++record) {
    if (!visit(record)) return;
    NextRecord(table);
  }
}

#endif  // NELVAS_PAIRS_WORD_PAIRS_H_
