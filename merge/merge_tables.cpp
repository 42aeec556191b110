#include "merge/merge_tables.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include "pairs/word_pairs.h"
#include "table/header_fields.h"
#include "table/table_layout.h"
#include "text/code_pages.h"

namespace {

constexpr const char* kPartFields[kPairParts - 1] = {kEsperantoField, kGermanField, kLevelFieldDE, kLevelFieldED};

// The start and length of `field` in a record of `layout`, its flag byte
// counted; false when the layout lacks the field.
bool FieldSpan(const WordTable& layout, const char* field, size_t& start, size_t& length) {
  const int index = FieldIndex(layout, field);
  if (index < 0) return false;
  start = FieldOffsetInRecord(layout.Fields[index]);
  length = layout.Fields[index].Length;
  return start + length <= layout.RecordLength;
}

// The levels of a table, by the bytes of their field. A level field holds
// one of a few byte patterns ("1" to "9", a blank), so each pattern is read
// once by the trainer's own level reading and looked up after that: the
// merge reads three full tables, and loading each record for its levels
// would cost as much as the rest of the merge.
struct LevelReading {
  const char* Field;                             // F12 or F21
  size_t Start = 0, Length = 0;                  // its place in a record's window (after the flag)
  bool Present = false;                          // whether the table has the field
  int OfByte[256] = {};                          // a field of one byte: the level of each byte, kUnknown until met
  std::map<std::string, int, std::less<>> Known = {};  // a wider field: the level of each pattern met so far
};

constexpr int kUnknown = -2;

// Where a word lies in a record's window: a character field, read as
// StoredWordAt reads it.
struct WordSpan {
  size_t Start = 0, Length = 0;
  bool Present = false;  // whether the table has it as a character field
};

// How the records of one table are read as pairs.
struct PairReading {
  WordSpan Esperanto, German;
  LevelReading LevelDE{kLevelFieldDE}, LevelED{kLevelFieldED};
};

// The place of `field` in a record's window, the bytes after the flag;
// false when the layout lacks the field.
bool WindowSpan(const WordTable& layout, const char* field, size_t& start, size_t& length) {
  if (!FieldSpan(layout, field, start, length)) return false;
  start -= 1;  // FieldSpan counts the flag
  return true;
}

PairReading ReadingOf(const WordTable& layout) {
  PairReading reading;
  for (LevelReading* level : {&reading.LevelDE, &reading.LevelED}) {
    level->Present = WindowSpan(layout, level->Field, level->Start, level->Length);
    std::fill(std::begin(level->OfByte), std::end(level->OfByte), kUnknown);
  }
  for (auto [field, span] : {std::pair{kEsperantoField, &reading.Esperanto}, std::pair{kGermanField, &reading.German}}) {
    const int index = FieldIndex(layout, field);
    span->Present = index >= 0 && layout.Fields[index].FieldType == 'C' && WindowSpan(layout, field, span->Start, span->Length);
  }
  return reading;
}

// The level in the window's field; `read_level(field)`, the trainer's
// reading of the record's level, tells it once for each pattern.
template <typename ReadLevel>
int LevelIn(std::string_view window, LevelReading& reading, ReadLevel&& read_level) {
  if (!reading.Present) return -1;  // else the field lies within the window
  if (reading.Length == 1) {
    int& level = reading.OfByte[static_cast<uint8_t>(window[reading.Start])];
    if (level == kUnknown) level = read_level(reading.Field);
    return level;
  }
  const std::string_view bytes(window.data() + reading.Start, reading.Length);
  if (const auto known = reading.Known.find(bytes); known != reading.Known.end()) return known->second;
  return reading.Known.emplace(std::string(bytes), read_level(reading.Field)).first->second;
}

std::string_view WordIn(std::string_view window, const WordSpan& span) {
  // A span present lies within the window.
  return span.Present ? WithoutFillingBlanks(std::string_view(window.data() + span.Start, span.Length))
                      : std::string_view();
}

// The pair of a record: its flag and its window, the bytes after the flag.
template <typename ReadLevel>
PairState PairIn(uint8_t flag, std::string_view window, PairReading& reading, ReadLevel&& read_level) {
  const int level_de = LevelIn(window, reading.LevelDE, read_level);
  const int level_ed = LevelIn(window, reading.LevelED, read_level);
  return PairStateOf(WordIn(window, reading.Esperanto), WordIn(window, reading.German), level_de, level_ed,
                     flag == kDeletedFlag);
}

// `word` copied to the end of `words`, whose room never runs out (see
// KeepMergePairsOfBlock), as a view there.
std::string_view KeptWord(std::string& words, std::string_view word) {
  const size_t start = words.size();
  words.append(word);
  return std::string_view(words).substr(start, word.size());
}

// The two word fields of a record (flag counted), in the order they lie
// there: what a record of their table read a block at a time keeps beside
// its words. None when a field overlaps another, which a table may claim:
// the record is then kept whole, so that every byte outside the word
// fields is kept as it stood, whatever becomes of the words.
struct WordCuts {
  size_t Start[2] = {}, Length[2] = {};  // each field's place
  int Part[2] = {};                      // kPartEsperanto or kPartGerman
  int Count = 0;                         // the fields cut out, 0 to 2
};

// Whether bytes [start, start + length) of a record of `layout` hold
// more than one field.
bool SharedBytes(const WordTable& layout, size_t start, size_t length) {
  int fields = 0;
  for (int i = 0; i < layout.FieldCount; ++i) {
    const size_t field_start = FieldOffsetInRecord(layout.Fields[i]);
    if (field_start < start + length && start < field_start + layout.Fields[i].Length) ++fields;
  }
  return fields > 1;
}

WordCuts CutsOf(const WordTable& layout) {
  const PairReading reading = ReadingOf(layout);
  WordCuts cuts;
  for (auto [part, span] : {std::pair{int{kPartEsperanto}, &reading.Esperanto}, std::pair{int{kPartGerman}, &reading.German}}) {
    if (!span->Present) continue;
    cuts.Start[cuts.Count] = span->Start + 1;
    cuts.Length[cuts.Count] = span->Length;
    cuts.Part[cuts.Count++] = part;
  }
  if (cuts.Count == 2 && cuts.Start[1] < cuts.Start[0]) {
    std::swap(cuts.Start[0], cuts.Start[1]);
    std::swap(cuts.Length[0], cuts.Length[1]);
    std::swap(cuts.Part[0], cuts.Part[1]);
  }
  for (int i = 0; i < cuts.Count; ++i) {
    if (SharedBytes(layout, cuts.Start[i], cuts.Length[i])) return WordCuts{};
  }
  return cuts;
}

// Appends the bytes of `record` that lie outside the cuts to `beside`.
void KeepBesideWords(const WordCuts& cuts, std::string_view record, std::string& beside) {
  size_t at = 0;
  for (int i = 0; i < cuts.Count; ++i) {
    beside.append(record.substr(at, cuts.Start[i] - at));
    at = cuts.Start[i] + cuts.Length[i];
  }
  beside.append(record.substr(at));
}

// Builds their record `t` again into `built`, from the bytes kept beside
// its words and its words, each followed by the blanks that filled its
// field. Their words brought into our code page are no longer the bytes
// the record held; their fields are left blank then, and the merge never
// copies them as they stand (only fields of our code page are copied so).
std::string_view BuiltRecord(const MergeTable& theirs, const WordCuts& cuts, int32_t t, std::string& built) {
  const size_t length = theirs.Layout.RecordLength;
  built.assign(length, ' ');
  const char* beside = theirs.BesideWords.data() + size_t(t) * theirs.BesideWordsLength;
  const PairState& pair = theirs.Pairs[size_t(t)];
  size_t at = 0;
  for (int i = 0; i < cuts.Count; ++i) {
    std::memcpy(built.data() + at, beside, cuts.Start[i] - at);
    beside += cuts.Start[i] - at;
    if (theirs.Converted.empty()) {
      const std::string_view word = cuts.Part[i] == kPartEsperanto ? EsperantoOf(pair) : GermanOf(pair);
      std::memcpy(built.data() + cuts.Start[i], word.data(), word.size());  // a word kept fits its field
    }
    at = cuts.Start[i] + cuts.Length[i];
  }
  std::memcpy(built.data() + at, beside, length - at);
  return built;
}

// Whether their field holds a value in the same bytes as ours would.
bool SameField(const WordTable& ours, const WordTable& theirs, const char* field) {
  const int our_index = FieldIndex(ours, field);
  const int their_index = FieldIndex(theirs, field);
  return our_index >= 0 && their_index >= 0 && ours.Fields[our_index].FieldType == theirs.Fields[their_index].FieldType &&
         ours.Fields[our_index].Length == theirs.Fields[their_index].Length &&
         ours.Fields[our_index].Decimals == theirs.Fields[their_index].Decimals;
}

// The bytes of a part of their pair as our field `field` of `length` holds it.
std::string WrittenAnew(const MergeTable& ours, const PairState& pair, int part, size_t length) {
  std::string bytes;
  if (part == kPartEsperanto || part == kPartGerman) {
    bytes = part == kPartEsperanto ? EsperantoOf(pair) : GermanOf(pair);  // fits: the rules saw to it
  } else if (const int level = part == kPartLevelDE ? pair.LevelDE : pair.LevelED; level >= 0) {
    bytes = StoredLevelText(ours.Layout, kPartFields[part], level);
  }
  bytes.resize(length, ' ');
  return bytes;
}

// How their parts go into our records, found once for the merge rather
// than by field name for every part taken: per word and level part, the
// place of our field (flag counted), and whether their field is like ours,
// so that its bytes are copied as they stand.
struct PartPlace {
  bool InOurs = false;           // our layout has the field
  size_t Start = 0, Length = 0;  // our field
  bool AsItStands = false;       // their field is like ours
  size_t TheirStart = 0;         // their field, when it is
};

struct TheirPartsInOurs {
  const MergeTable& Ours;
  const MergeTable& Theirs;
  PartPlace Places[kPairParts - 1];
  WordCuts TheirCuts;  // where their records kept beside their words had them (BesideWords)
  std::string Built;   // the last of their records built again from what was kept
};

// Their record `t` as their file held it: in their records, or built
// again into `into.Built` from what was kept of it.
std::string_view TheirRecord(TheirPartsInOurs& into, int32_t t) {
  if (into.Theirs.BesideWordsLength == 0) return BlockRecordBytes(into.Theirs.Records, t + 1);
  return BuiltRecord(into.Theirs, into.TheirCuts, t, into.Built);
}

// Bytes `start` to `start + length` of their record `t`: where they were
// kept beside its words when they lie there (a flag, a level), else in
// the record built again. Most parts taken of theirs are levels, so the
// record is seldom built.
const char* TheirBytes(TheirPartsInOurs& into, int32_t t, size_t start, size_t length) {
  if (into.Theirs.BesideWordsLength == 0) return BlockRecordBytes(into.Theirs.Records, t + 1).data() + start;
  const WordCuts& cuts = into.TheirCuts;
  size_t beside = start;  // its place among the bytes kept beside the words
  for (int i = 0; i < cuts.Count && start + length > cuts.Start[i]; ++i) {
    if (start < cuts.Start[i] + cuts.Length[i]) return TheirRecord(into, t).data() + start;  // within a word field
    beside -= cuts.Length[i];
  }
  return into.Theirs.BesideWords.data() + size_t(t) * into.Theirs.BesideWordsLength + beside;
}

TheirPartsInOurs PlacesOfParts(const MergeTable& ours, const MergeTable& theirs) {
  TheirPartsInOurs into{ours, theirs, {}, CutsOf(theirs.Layout), {}};
  for (int part = 0; part < kPairParts - 1; ++part) {
    PartPlace& place = into.Places[part];
    const char* field = kPartFields[part];
    place.InOurs = FieldSpan(ours.Layout, field, place.Start, place.Length);
    size_t their_length = 0;
    // A word's bytes stand as they are only in the same code page; a level's are digits in any.
    const bool same_page = part > kPartGerman || ours.Layout.WordCodePage == theirs.Layout.WordCodePage;
    place.AsItStands = same_page && SameField(ours.Layout, theirs.Layout, field) &&
                       FieldSpan(theirs.Layout, field, place.TheirStart, their_length);
  }
  return into;
}

// Puts part `part` of their record `t` into `record`, RecordLength bytes
// in our layout.
void PutTheirPart(TheirPartsInOurs& into, int32_t t, int part, uint8_t* record) {
  if (part == kPartFlag) {
    record[0] = static_cast<uint8_t>(*TheirBytes(into, t, 0, 1));
    return;
  }
  const PartPlace& place = into.Places[part];
  if (!place.InOurs) return;
  if (place.AsItStands) {
    std::memcpy(record + place.Start, TheirBytes(into, t, place.TheirStart, place.Length), place.Length);
  } else {
    std::memcpy(record + place.Start, WrittenAnew(into.Ours, into.Theirs.Pairs[size_t(t)], part, place.Length).data(),
                place.Length);
  }
}

void PutTheirParts(TheirPartsInOurs& into, const MergedPair& merged, uint8_t* record) {
  for (int part = 0; part < kPairParts; ++part) {
    if (merged.From[part] == Side::kTheirs) PutTheirPart(into, merged.TheirsIndex, part, record);
  }
}

// Whether a record of theirs can be taken whole: the same fields in the
// same places, and their words in our code page.
bool SameLayout(const MergeTable& ours, const MergeTable& theirs) {
  return ours.Layout.WordCodePage == theirs.Layout.WordCodePage &&
         ours.Layout.RecordLength == theirs.Layout.RecordLength && ours.Header.size() == theirs.Header.size() &&
         std::memcmp(ours.Header.data() + kHeaderSize, theirs.Header.data() + kHeaderSize,
                     ours.Header.size() - kHeaderSize) == 0;
}

// Appends the record of a pair only theirs has, in our layout.
void AppendTheirRecord(TheirPartsInOurs& into, bool same_layout, const MergedPair& merged,
                       RecordBytesBuffer& records) {
  if (same_layout) {
    const std::string_view their_record = TheirRecord(into, merged.TheirsIndex);
    records.insert(records.end(), their_record.begin(), their_record.end());
    return;
  }
  const size_t length = into.Ours.Layout.RecordLength;
  records.resize(records.size() + length, kBlank);
  PutTheirParts(into, merged, records.data() + records.size() - length);
}

// Our pairs' records, built in the place of our records so that a full
// table is not copied once more: each of ours that stays moves up to its
// place in the merged table, which never lies after it, so no record is
// overwritten before it has moved. Returns how many pairs they are: the
// pairs only theirs has follow them.
size_t PlaceOurRecords(MergeTable& ours, TheirPartsInOurs& into, const std::vector<MergedPair>& pairs) {
  uint8_t* records = ours.Records.Bytes.data();
  const size_t length = ours.Layout.RecordLength;
  size_t placed = 0;
  for (; placed < pairs.size() && pairs[placed].OursIndex >= 0; ++placed) {
    uint8_t* record = records + placed * length;
    const uint8_t* ours_record = records + size_t(pairs[placed].OursIndex) * length;
    if (ours_record != record) std::memmove(record, ours_record, length);  // up to the first pair that left, all stay put
    PutTheirParts(into, pairs[placed], record);
  }
  return placed;
}

// The records of the pairs from `first` on, which only theirs has.
RecordBytesBuffer TheirRecords(TheirPartsInOurs& into, const std::vector<MergedPair>& pairs, size_t first) {
  RecordBytesBuffer records;
  records.reserve((pairs.size() - first) * into.Ours.Layout.RecordLength);
  const bool same_layout = SameLayout(into.Ours, into.Theirs);
  for (size_t i = first; i < pairs.size(); ++i) AppendTheirRecord(into, same_layout, pairs[i], records);
  return records;
}

std::string_view AsRun(const uint8_t* bytes, size_t count) { return {reinterpret_cast<const char*>(bytes), count}; }

}  // namespace

WordTable LayoutOf(const WordTable& table) {
  WordTable layout = table;
  layout.TableFile = -1;
  layout.CurrentRecord = 0;
  layout.Modified = false;
  layout.RecordBuffer.assign(size_t{table.RecordLength} + 1, kBlank);
  return layout;
}

void ReadMergePairs(MergeTable& table) {
  PairReading reading = ReadingOf(table.Layout);
  const RecordBlock& records = table.Records;
  // The levels are read in the layout's record window, which holds any record of the table.
  table.Layout.RecordCount = std::max(table.Layout.RecordCount, records.First + records.Count - 1);
  table.Pairs.reserve(size_t(records.Count));
  for (int32_t k = records.First; k < records.First + records.Count; ++k) {
    const std::string_view record = BlockRecordBytes(records, k);
    table.Pairs.push_back(PairIn(static_cast<uint8_t>(record[0]), record.substr(1), reading, [&](const char* field) {
      LoadBlockRecord(table.Layout, records, k);
      return ReadLevelOf(table.Layout, field);
    }));
  }
}

namespace {

// Keeps the pairs of `block` in `table` as KeepMergePairsOfBlock says, and
// with `cuts` the bytes of each record beside its words.
void KeepPairsOfBlock(MergeTable& table, WordTable& handle, const RecordBlock& block, int32_t records,
                      const WordCuts* cuts) {
  PairReading reading = ReadingOf(handle);
  if (table.Pairs.empty()) {
    table.Layout = LayoutOf(handle);  // its fields and its code page
    // Room for the longest words of every record: no word moves once kept.
    table.Words.reserve(size_t(std::max(records, 0)) * (reading.Esperanto.Length + reading.German.Length));
    table.Pairs.reserve(size_t(std::max(records, 0)));
  }
  for (int32_t k = block.First; k < block.First + block.Count; ++k) {
    const std::string_view record = BlockRecordBytes(block, k);
    const PairState pair = PairIn(static_cast<uint8_t>(record[0]), record.substr(1), reading, [&](const char* field) {
      LoadBlockRecord(handle, block, k);
      return ReadLevelOf(handle, field);
    });
    table.Pairs.push_back(PairStateOf(KeptWord(table.Words, EsperantoOf(pair)), KeptWord(table.Words, GermanOf(pair)),
                                      pair.LevelDE, pair.LevelED, pair.Deleted));
    if (cuts != nullptr) KeepBesideWords(*cuts, record, table.BesideWords);
  }
}

}  // namespace

void KeepMergePairsOfBlock(MergeTable& base, WordTable& handle, const RecordBlock& block, int32_t records) {
  KeepPairsOfBlock(base, handle, block, records, nullptr);
}

void KeepMergeRecordsOfBlock(MergeTable& theirs, WordTable& handle, const RecordBlock& block, int32_t records) {
  const WordCuts cuts = CutsOf(handle);
  if (theirs.Pairs.empty()) {
    theirs.BesideWordsLength = handle.RecordLength;
    for (int i = 0; i < cuts.Count; ++i) theirs.BesideWordsLength -= cuts.Length[i];
    theirs.BesideWords.reserve(size_t(std::max(records, 0)) * theirs.BesideWordsLength);
  }
  KeepPairsOfBlock(theirs, handle, block, records, &cuts);
}

namespace {

// Marks a word that our code page cannot hold: no word holds byte 0, so
// it never equals a word of ours, and two such words of the same letters
// (the ancestor's and theirs) equal each other.
constexpr char kUnwritableMark = '\0';

// The word `stored` of `from` as our page `to` stores it, appended to
// `words`; false, with the mark and the word in UTF-8 appended instead,
// when `to` cannot hold it.
bool AppendWordIn(std::string& words, CodePage from, CodePage to, std::string_view stored, bool esperanto) {
  const StoredText converted = Utf8AsStored(to, StoredAsUtf8(from, stored, esperanto));
  if (converted.Fits) {
    words += converted.Bytes;
    return true;
  }
  words += kUnwritableMark;
  words += StoredAsUtf8(from, stored, esperanto);
  return false;
}

}  // namespace

void ConvertMergeWords(MergeTable& side, CodePage page) {
  const CodePage from = side.Layout.WordCodePage;
  if (from == page) return;
  // Each word converted once, into one string whose room is made first,
  // so that no view into it moves; then the pairs look into it.
  std::string words;
  std::vector<uint8_t> fits;
  fits.reserve(side.Pairs.size() * 2);
  std::vector<size_t> ends;
  ends.reserve(side.Pairs.size() * 2);
  for (const PairState& pair : side.Pairs) {
    fits.push_back(AppendWordIn(words, from, page, EsperantoOf(pair), true));
    ends.push_back(words.size());
    fits.push_back(AppendWordIn(words, from, page, GermanOf(pair), false));
    ends.push_back(words.size());
  }
  side.Converted = std::move(words);
  size_t start = 0;
  for (size_t i = 0; i < side.Pairs.size(); ++i) {
    PairState& pair = side.Pairs[i];
    const std::string_view esperanto(side.Converted.data() + start, ends[2 * i] - start);
    const std::string_view german(side.Converted.data() + ends[2 * i], ends[2 * i + 1] - ends[2 * i]);
    start = ends[2 * i + 1];
    const int level_de = pair.LevelDE, level_ed = pair.LevelED;
    const bool deleted = pair.Deleted;
    pair = PairStateOf(esperanto, german, level_de, level_ed, deleted);
    pair.EsperantoUnwritable = !fits[2 * i];
    pair.GermanUnwritable = !fits[2 * i + 1];
  }
}

std::string MergeWordAsUtf8(const PairState& pair, PairPart part, CodePage page) {
  const std::string_view word = part == kPartEsperanto ? EsperantoOf(pair) : GermanOf(pair);
  if (!word.empty() && word[0] == kUnwritableMark) return std::string(word.substr(1));  // UTF-8 already
  return StoredAsUtf8(page, word, part == kPartEsperanto);
}

MergeLimits LimitsOf(const MergeTable& ours) {
  size_t start = 0, esperanto = 0, german = 0;
  FieldSpan(ours.Layout, kEsperantoField, start, esperanto);
  FieldSpan(ours.Layout, kGermanField, start, german);
  return {esperanto, german, kMaxWordRecords};
}

MergedTable MergedTableOf(MergeTable& ours, const MergeTable& theirs, const std::vector<MergedPair>& pairs,
                          const CalendarDate& date) {
  MergedTable merged;
  TheirPartsInOurs into = PlacesOfParts(ours, theirs);
  const size_t placed = PlaceOurRecords(ours, into, pairs);
  ours.Pairs.clear();  // their words were in the records that moved
  merged.Added = TheirRecords(into, pairs, placed);
  merged.Header = HeaderAnew(ours.Header, static_cast<int32_t>(pairs.size()), date);
  merged.Runs = {AsRun(ours.Records.Bytes.data(), placed * ours.Layout.RecordLength),
                 AsRun(merged.Added.data(), merged.Added.size())};
  return merged;
}

std::vector<std::string_view> MergedTableBytes(const MergedTable& merged) {
  static const char marker = static_cast<char>(kEndOfFileMarker);
  std::vector<std::string_view> pieces{merged.Header};
  pieces.insert(pieces.end(), merged.Runs.begin(), merged.Runs.end());
  pieces.emplace_back(&marker, 1);
  return pieces;
}
