// An Anki collection as the lines of a word list: the first two fields of
// each note, or the fields --columns names by their places (--columns
// -,eo,de: the second and third), HTML made plain and media references
// ([sound:x.mp3], images) dropped as for flash-card lists. A note type whose
// fields are named (Esperanto and Deutsch, Front and Back, ...) is read by
// those names, as a list's header line is.
//
// The cards of a note ask one side each: the first card (ord 0) shows the
// side whose field comes first and asks the other, the second card the
// reverse, as Anki's "Basic" and "Basic (and reversed card)" do. Each
// direction's level is the level rule applied to its card's reviews in the
// order they happened, from the import's starting level: an answer "Again"
// is wrong, "Hard", "Good" and "Easy" right; a rescheduling is no answer.
// Notes of note types with fewer than two fields are passed over with a count.
#ifndef NELVAS_TOOL_IMPORTS_ANKI_LIST_H_
#define NELVAS_TOOL_IMPORTS_ANKI_LIST_H_

#include "tool/formats/anki_collection.h"
#include "tool/imports/foreign_rows.h"

ForeignRows RowsOfAnki(const AnkiCollection& collection, const ListOptions& options);

#endif  // NELVAS_TOOL_IMPORTS_ANKI_LIST_H_
