// A KVTML vocabulary as the lines of a word list: each entry's Esperanto
// and German translation, and the grades that become their levels.
//
// The two languages are found by the identifiers' names or locales
// (Esperanto, eo, epo; German, Deutsch, de, deu; in any case, a locale
// also with its country, "de_AT"), or by --columns, which names them by
// their places among the identifiers (--columns de,eo: the first is German,
// the second Esperanto) for files whose names say nothing. A translation's
// grade tells how well the learner gives it when asked for it: the
// Esperanto translation's grade is the level German to Esperanto (F12),
// the German one's the level Esperanto to German (F21); grades 0 to 7 are
// levels as they are. A grade that names the language it is asked from
// (fromid) counts only from the other language imported. A translation
// without a grade takes the import's starting level.
#ifndef NELVAS_TOOL_IMPORTS_KVTML_LIST_H_
#define NELVAS_TOOL_IMPORTS_KVTML_LIST_H_

#include "tool/formats/kvtml_document.h"
#include "tool/imports/foreign_rows.h"

ForeignRows RowsOfKvtml(const KvtmlDocument& document, const ListOptions& options);

// The place among `document`'s identifiers of the Esperanto and the German
// one, -1 where none is found.
struct KvtmlLanguages {
  int Esperanto = -1;  // place of the Esperanto identifier
  int German = -1;     // place of the German identifier
};
KvtmlLanguages FindKvtmlLanguages(const KvtmlDocument& document);

#endif  // NELVAS_TOOL_IMPORTS_KVTML_LIST_H_
