#include "tool/reports/word_due.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "journal/journal_line.h"
#include "pairs/word_pairs.h"
#include "text/text_conversion.h"
#include "tool/access/field_views.h"
#include "tool/access/table_access.h"

namespace {

constexpr const char* kDirectionNames[3] = {"", "D->E (German to Esperanto)", "E->D (Esperanto to German)"};

// The level of a loaded record in level field `index` (`name`): a single
// digit where it lies, anything else as the trainer reads it.
int LoadedLevel(const WordTable& record, int index, const char* name) {
  std::string_view bytes;
  if (LoadedFieldBytes(record, index, 'N', bytes) && SingleDigitLevel(bytes) >= 0) return SingleDigitLevel(bytes);
  return ReadLevelOf(record, name);
}

// The stored bytes of a word field, where they lie or else by name.
std::string_view StoredWord(const WordTable& record, int index, const char* name, std::string& scratch) {
  std::string_view bytes;
  if (LoadedFieldBytes(record, index, 'C', bytes)) return bytes;
  scratch = GetText(record, name);
  return scratch;
}

void CountLevel(int level, uint32_t levels[kCountedLevels], uint32_t& no_level) {
  if (level >= 0 && level < kCountedLevels) ++levels[level];
  else ++no_level;
}

// Appends `number` in decimal.
void AppendNumber(std::string& out, int64_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, size_t(end - digits));
}

// Appends `value` with `decimals` decimals.
void AppendFixed(std::string& out, double value, int decimals) {
  char digits[64];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals).ptr;
  out.append(digits, size_t(end - digits));
}

// Appends a recall of 0 to 1 with 2 or 4 decimals, rounded as AppendFixed
// rounds it: scaled by a power of ten, it differs from the exact product by
// far less than a millionth, so its rounding is that of the exact value
// unless it lies that close to a half, which goes to AppendFixed. A list
// holds a hundred thousand of them.
void AppendRecall(std::string& out, double recall, int decimals) {
  const int64_t scale = decimals == 2 ? 100 : 10000;
  const double scaled = recall * double(scale);
  const double whole = std::floor(scaled);
  if (!(recall >= 0 && recall <= 1) || std::fabs(scaled - whole - 0.5) < 1e-6 || (decimals != 2 && decimals != 4)) {
    AppendFixed(out, recall, decimals);
    return;
  }
  const int64_t rounded = int64_t(whole) + (scaled - whole > 0.5 ? 1 : 0);
  char digits[8] = {char('0' + rounded / scale), '.'};
  int64_t rest = rounded % scale;
  for (int n = decimals; n >= 1; --n, rest /= 10) digits[1 + n] = char('0' + rest % 10);
  out.append(digits, size_t(2 + decimals));
}

// Appends the date of `day` as YYYY-MM-DD, or "-" for a day not known.
// The dates are kept by day in a small table: a list of a hundred thousand
// words names a few thousand days, in the order of their recall.
void AppendDate(std::string& out, int64_t day) {
  if (day == kNoDay) {
    out += '-';
    return;
  }
  static constexpr size_t kKept = 4096;
  static int64_t kept_day[kKept];
  static char kept_date[kKept][10];
  static bool kept[kKept];
  const size_t at = size_t(uint64_t(day) % kKept);
  if (!kept[at] || kept_day[at] != day) {
    const std::string date = DateOfDays(day);
    if (date.size() != sizeof kept_date[at]) {  // a year beyond 9999
      out += date;
      return;
    }
    std::memcpy(kept_date[at], date.data(), sizeof kept_date[at]);
    kept_day[at] = day;
    kept[at] = true;
  }
  out.append(kept_date[at], sizeof kept_date[at]);
}

// Fetches the bytes of the pair of the word `ahead` places on into the
// cache, while this one is written: the words due come in the order of
// their recall, not of the table, and each would otherwise wait for memory.
void FetchAhead(const WordSchedule& schedule, const std::vector<DueWord>& due, size_t at) {
  constexpr size_t kAhead = 8;
  if (at + kAhead < due.size()) {
    const ScheduledPair& pair = schedule.Pairs[size_t(due[at + kAhead].Pair)];
    __builtin_prefetch(schedule.WordsBytes.data() + pair.WordsAt);
    __builtin_prefetch(&WordOf(schedule, due[at + kAhead].Pair, due[at + kAhead].Direction));
  }
  if (at + 2 * kAhead < due.size()) __builtin_prefetch(&schedule.Pairs[size_t(due[at + 2 * kAhead].Pair)]);
}

// Appends a word of the log for a person: as it is, unless it holds a
// control character, which is then made visible.
void AppendShown(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += PrintableUtf8(text);
      return;
    }
  }
  out += text;
}

// How many words come due in each stretch after `day`, per direction.
struct DueCounts {
  uint32_t Today[3] = {};    // due on the day itself
  uint32_t Overdue[3] = {};  // due before it
  uint32_t Week[3] = {};     // coming due in the 7 days after it
  uint32_t Month[3] = {};    // in the 30 days after it
};

DueCounts CountDue(const WordSchedule& schedule, int64_t day) {
  DueCounts counts;
  for (int32_t pair = 0; pair < int32_t(schedule.Pairs.size()); ++pair) {
    for (int d = 1; d <= 2; ++d) {
      const ScheduledWord& word = WordOf(schedule, pair, d);
      if (word.Source == MemorySource::kNew) continue;
      const int64_t due = word.Memory.DueDay == kNoDay ? day : word.Memory.DueDay;
      if (due < day) ++counts.Overdue[d];
      else if (due == day) ++counts.Today[d];
      if (due > day && due <= day + 7) ++counts.Week[d];
      if (due > day && due <= day + 30) ++counts.Month[d];
    }
  }
  return counts;
}

std::string Words(uint32_t count) { return std::to_string(count) + (count == 1 ? " word" : " words"); }

}  // namespace

int ScheduleTable(const std::string& name, std::string& path, WordSchedule& schedule, PairCounts& counts) {
  counts = PairCounts{};
  WordFieldIndices fields{-1, -1, -1, -1};
  bool found = false;
  std::string scratch_esperanto, scratch_german;
  return WalkTableForLooking(name, "read", path, [&](const WordTable& record, uint8_t) {
    if (!found) {
      fields = FindWordFields(record);
      schedule.Page = record.WordCodePage;
      schedule.Pairs.reserve(size_t(std::max<int32_t>(record.RecordCount, 0)));
      found = true;
    }
    const int level_de = LoadedLevel(record, fields.LevelDE, kLevelFieldDE);
    const int level_ed = LoadedLevel(record, fields.LevelED, kLevelFieldED);
    ++counts.Total;
    CountLevel(level_de, counts.Levels[1], counts.NoLevel[1]);
    CountLevel(level_ed, counts.Levels[2], counts.NoLevel[2]);
    AddScheduledPair(schedule, record.CurrentRecord, StoredWord(record, fields.Esperanto, kEsperantoField, scratch_esperanto),
                     StoredWord(record, fields.German, kGermanField, scratch_german), level_de, level_ed);
  });
}

std::string DescribeDueWords(const WordSchedule& schedule, int64_t day) {
  const DueCounts counts = CountDue(schedule, day);
  std::string text;
  for (int d = 1; d <= 2; ++d) {
    text += std::string(kDirectionNames[d]) + ":\n";
    text += "  due: " + Words(counts.Today[d] + counts.Overdue[d]) + " (" + std::to_string(counts.Overdue[d]) +
            " overdue)\n";
    text += "  coming: " + Words(counts.Week[d]) + " in the next 7 days, " + Words(counts.Month[d]) +
            " in the next 30\n";
  }
  return text;
}

namespace {

// The bytes a list gathers before it hands them to its writer.
constexpr size_t kListPiece = 256 * 1024;

// Hands `text` to `write` once it holds a piece's bytes; false when that failed.
bool WriteWhenFull(std::string& text, const ListWriter& write) {
  if (text.size() < kListPiece) return true;
  const bool written = write(text);
  text.clear();
  return written;
}

}  // namespace

bool WriteDueWords(const WordSchedule& schedule, int64_t day, const ListWriter& write) {
  const std::vector<DueWord> due = WordsDueBy(schedule, day);
  if (due.empty()) return write("no word is due on " + DateOfDays(day) + "\n");
  std::string text;
  text.reserve(kListPiece + 4096);
  for (size_t at = 0; at < due.size(); ++at) {
    FetchAhead(schedule, due, at);
    const DueWord& word = due[at];
    const ScheduledPair& pair = schedule.Pairs[size_t(word.Pair)];
    const ScheduledWord& memory = WordOf(schedule, word.Pair, word.Direction);
    AppendNumber(text, pair.Record);
    text += "  ";
    text += DirectionLabel(word.Direction);
    text += "  ";
    AppendShown(text, EsperantoOfPair(schedule, pair));
    text += " = ";
    AppendShown(text, GermanOfPair(schedule, pair));
    text += "  level ";
    AppendNumber(text, pair.Levels[word.Direction]);
    text += "  last ";
    AppendDate(text, memory.Memory.LastDay);
    text += "  due ";
    AppendDate(text, word.DueDay);
    text += "  recall ";
    AppendRecall(text, word.Recall, 2);
    if (memory.Source == MemorySource::kEstimated) text += "  (from its level)";
    text += '\n';
    if (!WriteWhenFull(text, write)) return false;
  }
  return text.empty() || write(text);
}

bool WriteDueWordsTsv(const WordSchedule& schedule, int64_t day, const ListWriter& write) {
  const std::vector<DueWord> due = WordsDueBy(schedule, day);
  std::string text = "record\tdirection\tesperanto\tgerman\tlevel\tlast\tstability\tdifficulty\tdue\trecall\n";
  text.reserve(kListPiece + 4096);
  for (size_t at = 0; at < due.size(); ++at) {
    FetchAhead(schedule, due, at);
    const DueWord& word = due[at];
    const ScheduledPair& pair = schedule.Pairs[size_t(word.Pair)];
    const WordMemory& memory = WordOf(schedule, word.Pair, word.Direction).Memory;
    AppendNumber(text, pair.Record);
    text += '\t';
    text += DirectionLabel(word.Direction);
    text += '\t';
    text += WordsOfPair(schedule, pair);
    text += '\t';
    AppendNumber(text, pair.Levels[word.Direction]);
    text += '\t';
    AppendDate(text, memory.LastDay);
    text += '\t';
    AppendFixed(text, memory.Stability, 8);
    text += '\t';
    AppendFixed(text, memory.Difficulty, 8);
    text += '\t';
    AppendDate(text, word.DueDay);
    text += '\t';
    AppendRecall(text, word.Recall, 4);
    text += '\n';
    if (!WriteWhenFull(text, write)) return false;
  }
  return text.empty() || write(text);
}
