#include "tool/imports/anki_list.h"

#include <unordered_map>

#include "pairs/word_pairs.h"
#include "tool/lists/list_header.h"
#include "tool/tool_commands.h"

namespace {

// Where a note type keeps the two words.
struct PairFields {
  size_t Esperanto = 0;  // the place of the Esperanto field
  size_t German = 1;     // the place of the German field
  bool Named = false;    // names or --columns said so; else the first two, Esperanto first
};

// The fields a note type's names say, else the first two. Names of the
// sides ("Front" and "Back", Anki's own) say where the words stand, not
// what languages they are in: those fields are Named only where both
// names are languages'.
PairFields FieldsByNames(const std::vector<std::string>& names) {
  int esperanto = -1, german = -1, both = 0;
  bool languages = true;
  for (size_t k = 0; k < names.size(); ++k) {
    ColumnRole role = ColumnRole::kIgnored;
    if (!ReadColumnName(names[k], role)) continue;
    if (role == ColumnRole::kEsperanto) esperanto = esperanto < 0 ? int(k) : -2;
    if (role == ColumnRole::kGerman) german = german < 0 ? int(k) : -2;
    if (role == ColumnRole::kEsperanto || role == ColumnRole::kGerman) {
      languages = languages && ColumnNameSaysLanguage(names[k]);
    }
  }
  both = esperanto >= 0 && german >= 0;
  return both ? PairFields{size_t(esperanto), size_t(german), languages} : PairFields{};
}

// The fields --columns names by their places.
PairFields FieldsByColumns(const std::vector<ColumnRole>& columns) {
  PairFields fields;
  fields.Named = true;
  for (size_t k = 0; k < columns.size(); ++k) {
    if (columns[k] == ColumnRole::kEsperanto) fields.Esperanto = k;
    if (columns[k] == ColumnRole::kGerman) fields.German = k;
  }
  return fields;
}

// A field without its media references: "[sound:hundo.mp3]" is Anki's
// reference to a sound; pictures are <img> tags, which the HTML reading drops.
std::string WithoutSounds(std::string_view field) {
  std::string text;
  for (;;) {
    const size_t start = field.find("[sound:");
    const size_t end = start == std::string_view::npos ? start : field.find(']', start);
    if (end == std::string_view::npos) break;
    text += field.substr(0, start);
    field.remove_prefix(end + 1);
  }
  text += field;
  return text;
}

// What is known of each note on its way into a line.
struct NoteLine {
  bool Kept = false;           // the note gives a pair
  bool EsperantoFirst = true;  // its Esperanto field comes before its German one
  int Levels[3] = {0, 0, 0};   // the level of direction 1 (F12) and 2 (F21)
};

// The direction a card asks: its note's first card shows the side whose
// field comes first and asks for the other, so that a card showing the
// Esperanto word asks E->D.
int DirectionOfCard(const NoteLine& note, int ord) {
  const bool shows_esperanto = (ord == 0) == note.EsperantoFirst;
  return shows_esperanto ? kDirectionEsperantoToGerman : kDirectionGermanToEsperanto;
}

// What a card asks, found by the card's id: a flat table probed in line,
// as a million reviews look up their cards in no order, and a node per
// card would make each look-up a wait for memory.
struct CardAsks {
  int64_t Card = 0;     // the card's id; 0 for an empty slot (Anki's ids are times, never 0)
  uint32_t Note = 0;    // the place of its note
  int Direction = 0;    // the direction it asks
};

struct CardTable {
  std::vector<CardAsks> Slots;  // a power of two of them, at most half full

  size_t SlotOf(int64_t card) const {
    const size_t mask = Slots.size() - 1;
    size_t slot = size_t(uint64_t(card) * 0x9E3779B97F4A7C15u >> 20) & mask;
    while (Slots[slot].Card != 0 && Slots[slot].Card != card) slot = (slot + 1) & mask;
    return slot;
  }
  const CardAsks* Find(int64_t card) const {
    const CardAsks& found = Slots[SlotOf(card)];
    return found.Card == card && card != 0 ? &found : nullptr;
  }
};

// Applies the level rule to each review of the collection, in its order,
// and keeps each review for the review log.
void ApplyHistory(const AnkiCollection& collection, std::vector<NoteLine>& lines, ForeignRows& rows) {
  std::unordered_map<int64_t, size_t> note_places;
  note_places.reserve(collection.Notes.size());
  for (size_t k = 0; k < collection.Notes.size(); ++k) note_places.emplace(collection.Notes[k].Id, k);
  CardTable cards;
  size_t slots = 16;
  while (slots < 2 * collection.Cards.size()) slots *= 2;
  cards.Slots.resize(slots);
  for (const AnkiCard& card : collection.Cards) {
    const auto note = note_places.find(card.Note);
    if (note == note_places.end() || !lines[note->second].Kept || card.Ord < 0 || card.Ord > 1 || card.Id == 0) {
      continue;
    }
    CardAsks& slot = cards.Slots[cards.SlotOf(card.Id)];
    if (slot.Card == 0) slot = {card.Id, uint32_t(note->second), DirectionOfCard(lines[note->second], card.Ord)};
  }
  rows.Reviews.reserve(collection.Reviews.size());
  for (const AnkiReview& review : collection.Reviews) {
    if (review.Ease < 1 || review.Ease > 4) continue;
    const CardAsks* card = cards.Find(review.Card);
    if (card == nullptr) continue;
    int& level = lines[card->Note].Levels[card->Direction];
    const bool right = review.Ease >= 2;
    const int before = level;
    level = LevelAfterVerdict(level, right);
    rows.Reviews.push_back({int(card->Note) + 1, card->Direction, right, review.Time / 1000, before, level});
  }
}

}  // namespace

ForeignRows RowsOfAnki(const AnkiCollection& collection, const ListOptions& options) {
  ForeignRows rows;
  rows.Options = options;
  const bool chosen = !options.Dialect.Columns.empty();
  std::unordered_map<int64_t, const AnkiNoteType*> types;
  for (const AnkiNoteType& type : collection.NoteTypes) types.emplace(type.Id, &type);
  std::vector<NoteLine> lines(collection.Notes.size());
  std::vector<PairFields> chosen_fields(collection.Notes.size());
  int passed_over = 0;
  // Fields that no language's name and no --columns placed: their words
  // are judged as a list's without names are.
  bool by_place = false;
  for (size_t k = 0; k < collection.Notes.size(); ++k) {
    const AnkiNote& note = collection.Notes[k];
    const auto type = types.find(note.NoteType);
    const size_t field_count = AnkiFieldsOf(note).size();
    const PairFields fields = chosen ? FieldsByColumns(options.Dialect.Columns)
                              : type != types.end() ? FieldsByNames(type->second->Fields)
                                                    : PairFields{};
    if (field_count < 2 || fields.Esperanto >= field_count || fields.German >= field_count) {
      ++passed_over;
      continue;
    }
    lines[k] = {true, fields.Esperanto < fields.German, {0, options.StartLevel, options.StartLevel}};
    chosen_fields[k] = fields;
    by_place = by_place || !fields.Named;
  }
  ApplyHistory(collection, lines, rows);
  for (size_t k = 0; k < collection.Notes.size(); ++k) {
    if (!lines[k].Kept) {
      AppendRow({}, rows);  // an empty line keeps the notes' numbers
      continue;
    }
    const std::vector<std::string_view> fields = AnkiFieldsOf(collection.Notes[k]);
    const std::string esperanto = WithoutSounds(fields[chosen_fields[k].Esperanto]);
    const std::string german = WithoutSounds(fields[chosen_fields[k].German]);
    const std::string f12 = std::to_string(lines[k].Levels[kDirectionGermanToEsperanto]);
    const std::string f21 = std::to_string(lines[k].Levels[kDirectionEsperantoToGerman]);
    AppendRow({esperanto, german, f12, f21}, rows);
  }
  ReadRowsAsPairsWithLevels(rows, true, by_place);
  if (passed_over > 0) {
    rows.Notices.push_back(CountOf(passed_over, "note") + " of note types with fewer than two fields (or fewer than "
                           "--columns names) passed over");
  }
  return rows;
}
