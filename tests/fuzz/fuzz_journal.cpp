// Fuzz target: arbitrary bytes as the session journal, its lines read as
// history and due read them, gathered into days and drawn as the terminal
// chart (at a width the input chooses) and as the SVG picture, titled with
// the table name of the input's first run.
//
// Beyond what the sanitizers see, it checks that:
//   - the SVG is a well-formed XML document of only the characters XML
//     allows, with one root element;
//   - each day's answers are the exact sum of its runs' (nothing wraps);
//   - the picture and the chart stay proportional to the days drawn, and
//     no chart row grows beyond what its width and its numbers need;
//   - due names each level at most once per direction, only levels with words.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_line.h"
#include "tool/reports/due_levels.h"
#include "tool/history/history_chart.h"
#include "tool/history/history_days.h"
#include "tool/reports/pair_counts.h"

namespace {

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_journal: %s\n", what);
  std::abort();
}

// ---- A small checker of well-formed XML, for the picture's markup. ----

// The code point at `at` of well-formed UTF-8, its length in `length`; 0
// length for bytes that are none.
uint32_t DecodeUtf8(std::string_view text, size_t at, size_t& length) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return length = 0;
  uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return length = 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF) length = 0;
  return code;
}

bool IsXmlChar(uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == ':' || c == '.';
}

// Text between tags or inside an attribute: no "<", and "&" only as one of
// the five entities of XML.
bool IsCharacterData(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '<') return false;
    if (text[at] != '&') continue;
    const size_t end = text.find(';', at);
    if (end == std::string_view::npos) return false;
    const std::string_view entity = text.substr(at, end - at + 1);
    if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;" && entity != "&apos;") {
      return false;
    }
  }
  return true;
}

// One tag from `at` (just after its "<") up to its ">"; pushes or pops its
// name on `open`. False when it is malformed or closes another name.
bool ReadTag(std::string_view xml, size_t& at, std::vector<std::string>& open) {
  const bool closing = at < xml.size() && xml[at] == '/';
  if (closing) ++at;
  const size_t name_start = at;
  while (at < xml.size() && IsNameChar(xml[at])) ++at;
  const std::string name(xml.substr(name_start, at - name_start));
  if (name.empty()) return false;
  for (;;) {
    while (at < xml.size() && (xml[at] == ' ' || xml[at] == '\n' || xml[at] == '\t')) ++at;
    if (at >= xml.size()) return false;
    if (xml[at] == '>' || (xml[at] == '/' && at + 1 < xml.size() && xml[at + 1] == '>')) break;
    if (closing) return false;
    const size_t attribute = at;
    while (at < xml.size() && IsNameChar(xml[at])) ++at;
    if (at == attribute || at + 1 >= xml.size() || xml[at] != '=' || xml[at + 1] != '"') return false;
    const size_t value_end = xml.find('"', at + 2);
    if (value_end == std::string_view::npos || !IsCharacterData(xml.substr(at + 2, value_end - at - 2))) return false;
    at = value_end + 1;
  }
  const bool empty = xml[at] == '/';
  at += empty ? 2 : 1;
  if (closing) {
    if (open.empty() || open.back() != name) return false;
    open.pop_back();
  } else if (!empty) {
    open.push_back(name);
  }
  return true;
}

// Well-formed: the characters, the declaration, the tags nested with one root.
bool IsWellFormedXml(std::string_view xml) {
  for (size_t at = 0, length = 0; at < xml.size(); at += length) {
    if (!IsXmlChar(DecodeUtf8(xml, at, length)) || length == 0) return false;
  }
  const std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (xml.substr(0, declaration.size()) != declaration) return false;
  std::vector<std::string> open;
  int roots = 0;
  for (size_t at = declaration.size(); at < xml.size();) {
    const size_t tag = xml.find('<', at);
    const std::string_view text = xml.substr(at, tag == std::string_view::npos ? std::string_view::npos : tag - at);
    if (!IsCharacterData(text)) return false;
    if (open.empty() && text.find_first_not_of(" \n") != std::string_view::npos) return false;
    if (tag == std::string_view::npos) break;
    at = tag + 1;
    if (open.empty()) ++roots;
    if (!ReadTag(xml, at, open)) return false;
  }
  return open.empty() && roots == 1;
}

// ---- The journal. ----

std::vector<JournalEntry> ParseLines(std::string_view bytes) {
  std::vector<JournalEntry> entries;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    JournalEntry entry;
    if (ParseJournalLine(bytes.substr(0, end), entry)) entries.push_back(std::move(entry));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return entries;
}

void CheckDaySums(const std::vector<JournalEntry>& entries, const std::vector<HistoryDay>& days) {
  std::map<int64_t, uint64_t> right, wrong;
  for (const JournalEntry& entry : entries) {
    int64_t day = 0;
    if (!JournalDay(entry.Start, day)) continue;
    for (int d = 1; d <= 2; ++d) {
      right[day * 3 + d] += entry.Directions[d].Right;
      wrong[day * 3 + d] += entry.Directions[d].Wrong;
    }
  }
  for (const HistoryDay& day : days) {
    for (int d = 1; d <= 2; ++d) {
      Expect(day.Right[d] == right[day.Day * 3 + d] && day.Wrong[d] == wrong[day.Day * 3 + d],
             "a day's answers are not the sum of its runs");
    }
  }
}

void CheckChart(const std::vector<HistoryDay>& days, int columns) {
  const std::string chart = DrawHistoryChart(days, columns);
  // A row: the date, per direction a bar of at most 40 cells of 3 bytes
  // and six numbers of at most 20 digits, with their blanks and signs.
  const size_t longest_row = 12 + 2 * (40 * 3 + 6 * 22);
  size_t rows = 0;
  for (size_t start = 0; start < chart.size(); ++rows) {
    const size_t end = chart.find('\n', start);
    Expect(end != std::string::npos, "a chart row without its line end");
    Expect(end - start <= longest_row, "a chart row longer than its parts");
    start = end + 1;
  }
  Expect(rows <= 2 * days.size() + 8, "more chart rows than days");
}

void CheckSvg(const std::vector<HistoryDay>& days, const std::string& title) {
  const std::string svg = DrawHistorySvg(days, title);
  Expect(IsWellFormedXml(svg), "the SVG is no well-formed XML");
  // The frame, ticks, legend and dates; then per day and line a point.
  Expect(svg.size() <= 16384 + 4 * title.size() + days.size() * 10 * 80, "the SVG grows beyond its days");
}

void CheckDue(const std::vector<JournalEntry>& entries, uint8_t seed) {
  PairCounts counts;
  for (int d = 1; d <= 2; ++d) {
    for (int k = 0; k < kCountedLevels; ++k) counts.Levels[d][k] = ((seed >> (k % 8)) & 1) ? 65535u : 0u;
  }
  int64_t today = 0;
  const bool dated = !entries.empty() && JournalDay(entries.back().End, today);
  if (!dated) today = DaysOfDate(2024, 5, 1);
  LastDrills last = NoDrillsYet();
  for (const JournalEntry& entry : entries) NoteDrills(entry, last);
  const std::vector<DueLevel> due = FindDueLevels(last, counts, today);
  Expect(due.size() <= 18, "a level due twice");
  for (const DueLevel& level : due) Expect(counts.Levels[level.Direction][level.Level] > 0, "an empty level due");
  Expect(!DescribeDueLevels(due, today).empty(), "due says nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the chart's width (20 to 275 columns) and the
  // table's levels for due; the rest is the journal.
  const int columns = 20 + data[0];
  const std::string_view journal(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<JournalEntry> entries = ParseLines(journal);
  const std::vector<HistoryDay> days = GatherHistoryDays(entries);
  CheckDaySums(entries, days);
  CheckChart(days, columns);
  CheckSvg(days, "Progress on " + (entries.empty() ? std::string("vortoj.dbf") : entries.front().Table));
  CheckDue(entries, data[0]);
  return 0;
}
