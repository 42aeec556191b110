// Anki's packages (.apkg): a zip archive holding the collection, an SQLite
// database, beside the media files. Current Anki writes the collection as
// collection.anki21b, compressed with zstd, and leaves a collection.anki2
// beside it that only asks to update Anki; older versions write
// collection.anki21 or collection.anki2. The newest one there is read.
//
// What is read of the collection:
//   notes   (id, mid, flds)       a note: its note type, its fields joined by 0x1F
//   cards   (id, nid, ord)        a card of a note: ord 0 asks the first side, 1 the other
//   revlog  (id, cid, ease)       a review: its time in milliseconds, its card, the answer
//                                 button (0 a rescheduling, 1 again, 2 hard, 3 good, 4 easy)
//   fields  (ntid, ord, name)     the names of each note type's fields, in newer collections;
//   col     (models)              in older ones a JSON object of the note types and their "flds"
//
// The collection is opened in memory and read only, its views and triggers
// switched off (a table that is a view could make any query endless), each
// query bounded in steps, and SQLite's memory bounded too.
#ifndef NELVAS_TOOL_FORMATS_ANKI_COLLECTION_H_
#define NELVAS_TOOL_FORMATS_ANKI_COLLECTION_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tool/formats/zip_archive.h"

struct AnkiNote {
  int64_t Id;                  // the note's id, its creation time in milliseconds
  int64_t NoteType;            // mid: its note type's id
  std::string Fields;          // flds: the fields, separated by 0x1F
};

struct AnkiCard {
  int64_t Id;    // the card's id
  int64_t Note;  // nid: the note it asks
  int Ord;       // which of the note type's cards: 0 the first, 1 the second
};

struct AnkiReview {
  int64_t Time;  // id: milliseconds since the epoch
  int64_t Card;  // cid
  int Ease;      // the button answered: 1 wrong, 2 to 4 right, 0 no answer
};

struct AnkiNoteType {
  int64_t Id;                       // its id, as notes name it
  std::vector<std::string> Fields;  // the names of its fields, in order
};

struct AnkiCollection {
  std::vector<AnkiNoteType> NoteTypes;  // as the collection lists them
  std::vector<AnkiNote> Notes;          // by id
  std::vector<AnkiCard> Cards;          // in the collection's order
  std::vector<AnkiReview> Reviews;      // by time
  std::string Member;                   // the member read, "collection.anki21b"
  std::string Problem;                  // why it cannot be read, empty when it was
};

// Reads the collection of the package `bytes`, whose directory is `directory`.
AnkiCollection ReadAnkiPackage(std::string_view bytes, const ZipDirectory& directory);

// The fields of a note, split at 0x1F.
std::vector<std::string_view> AnkiFieldsOf(const AnkiNote& note);

#endif  // NELVAS_TOOL_FORMATS_ANKI_COLLECTION_H_
