#include "tool/reports/word_due.h"

#include <cstdio>
#include <string_view>

#include "journal/journal_line.h"
#include "pairs/word_pairs.h"
#include "text/text_conversion.h"
#include "tool/tables/field_views.h"
#include "tool/tables/table_access.h"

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

std::string DateOrDash(int64_t day) { return day == kNoDay ? "-" : DateOfDays(day); }

std::string Number(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The words of a pair for a person: tabs and the like as the log escapes
// them, control characters made visible.
std::string ShownWords(const ScheduledPair& pair, std::string_view joiner) {
  const size_t tab = pair.Words.find('\t');
  return PrintableUtf8(pair.Words.substr(0, tab)) + std::string(joiner) + PrintableUtf8(pair.Words.substr(tab + 1));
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

std::string ListDueWords(const WordSchedule& schedule, int64_t day) {
  const std::vector<DueWord> due = WordsDueBy(schedule, day);
  if (due.empty()) return "no word is due on " + DateOfDays(day) + "\n";
  std::string text;
  for (const DueWord& word : due) {
    const ScheduledPair& pair = schedule.Pairs[word.Pair];
    const ScheduledWord& memory = WordOf(schedule, word.Pair, word.Direction);
    text += std::to_string(pair.Record) + "  " + DirectionLabel(word.Direction) + "  " + ShownWords(pair, " = ") +
            "  level " + std::to_string(pair.Levels[word.Direction]) + "  last " + DateOrDash(memory.Memory.LastDay) +
            "  due " + DateOrDash(memory.Memory.DueDay == kNoDay ? day : memory.Memory.DueDay) + "  recall " +
            Number("%.2f", word.Recall) + (memory.Source == MemorySource::kEstimated ? "  (from its level)" : "") +
            "\n";
  }
  return text;
}

std::string DueWordsTsv(const WordSchedule& schedule, int64_t day) {
  std::string text = "record\tdirection\tesperanto\tgerman\tlevel\tlast\tstability\tdifficulty\tdue\trecall\n";
  for (const DueWord& word : WordsDueBy(schedule, day)) {
    const ScheduledPair& pair = schedule.Pairs[word.Pair];
    const WordMemory& memory = WordOf(schedule, word.Pair, word.Direction).Memory;
    text += std::to_string(pair.Record) + "\t" + DirectionLabel(word.Direction) + "\t" + pair.Words + "\t" +
            std::to_string(pair.Levels[word.Direction]) + "\t" + DateOrDash(memory.LastDay) + "\t" +
            Number("%.8f", memory.Stability) + "\t" + Number("%.8f", memory.Difficulty) + "\t" +
            DateOrDash(memory.DueDay == kNoDay ? day : memory.DueDay) + "\t" + Number("%.4f", word.Recall) + "\n";
  }
  return text;
}
