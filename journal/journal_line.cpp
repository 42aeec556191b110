// The journal's line format: writing a line, reading it back, and the
// dates in it.
#include "journal/journal_line.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr const char* kDirectionPrefix[3] = {"", "de_", "ed_"};
constexpr size_t kFieldsPerDirection = 3 + kJournalLevels;
constexpr size_t kJournalFields = 3 + 2 * kFieldsPerDirection;
// Answers of one run: far beyond any run, below the 32-bit limit, so that
// the sum of a day's runs in 64 bits can never overflow.
constexpr uint32_t kLargestAnswerCount = 4000000000u;
// Words on the levels of one direction: no more than a table can hold. A
// larger count is no line the trainer wrote.
// (The record limit of a word table, which the journal's layer does not see.)
constexpr uint32_t kLargestWordCount = 65535;

// The table name may hold any byte but NUL; these four would break the line.
std::string EscapedName(std::string_view name) {
  std::string escaped;
  for (const char c : name) {
    if (c == '\\') escaped += "\\\\";
    else if (c == '\t') escaped += "\\t";
    else if (c == '\n') escaped += "\\n";
    else if (c == '\r') escaped += "\\r";
    else escaped += c;
  }
  return escaped;
}

bool UnescapeName(std::string_view escaped, std::string& name) {
  name.clear();
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      name += escaped[i];
      continue;
    }
    if (++i == escaped.size()) return false;
    const char c = escaped[i];
    if (c == '\\') name += '\\';
    else if (c == 't') name += '\t';
    else if (c == 'n') name += '\n';
    else if (c == 'r') name += '\r';
    else return false;
  }
  return true;
}

// The fields of a journal line, at their places.
using JournalFields = std::array<std::string_view, kJournalFields>;

// Splits a line at its tabs into `fields`; false unless it has exactly as
// many as a journal line. In place: a journal of years holds tens of
// thousands of lines.
bool SplitTabs(std::string_view line, JournalFields& fields) {
  size_t start = 0;
  for (size_t k = 0; k < kJournalFields; ++k) {
    const size_t tab = line.find('\t', start);
    const bool last = k + 1 == kJournalFields;
    if ((tab == std::string_view::npos) != last) return false;  // too few fields, or too many
    fields[k] = line.substr(start, last ? std::string_view::npos : tab - start);
    start = tab + 1;
  }
  return true;
}

bool ReadCount(std::string_view text, uint32_t largest, uint32_t& count) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > largest) return false;
  count = static_cast<uint32_t>(value);
  return true;
}

std::string LevelList(uint16_t levels) {
  std::string list;
  for (int k = 0; k < kJournalLevels; ++k) {
    if ((levels & (1u << k)) == 0) continue;
    if (!list.empty()) list += ',';
    list += static_cast<char>('0' + k);
  }
  return list.empty() ? "-" : list;
}

// "-" or digits 0 to 9 separated by commas.
bool ReadLevelList(std::string_view text, uint16_t& levels) {
  levels = 0;
  if (text == "-") return true;
  for (size_t i = 0; i < text.size(); i += 2) {
    if (text[i] < '0' || text[i] > '9') return false;
    if (i + 1 < text.size() && text[i + 1] != ',') return false;
    if (i + 1 == text.size() - 1) return false;  // a trailing comma
    levels = static_cast<uint16_t>(levels | (1u << (text[i] - '0')));
  }
  return !text.empty();
}

bool ReadDirection(const JournalFields& fields, size_t first, JournalDirection& direction) {
  if (!ReadCount(fields[first], kLargestAnswerCount, direction.Right) ||
      !ReadCount(fields[first + 1], kLargestAnswerCount, direction.Wrong)) {
    return false;
  }
  if (!ReadLevelList(fields[first + 2], direction.DrilledLevels)) return false;
  // The words on all levels together are the words of one table.
  uint32_t words = 0;
  for (int k = 0; k < kJournalLevels; ++k) {
    if (!ReadCount(fields[first + 3 + k], kLargestWordCount, direction.Counts[k])) return false;
    words += direction.Counts[k];
  }
  return words <= kLargestWordCount;
}

bool IsDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string JournalHeader() {
  std::string header = "start\tend\ttable";
  for (int direction = 1; direction <= 2; ++direction) {
    const std::string prefix = kDirectionPrefix[direction];
    header += "\t" + prefix + "right\t" + prefix + "wrong\t" + prefix + "levels";
    for (int k = 0; k < kJournalLevels; ++k) header += "\t" + prefix + std::to_string(k);
  }
  return header;
}

bool IsJournalHeader(std::string_view line) { return line == JournalHeader(); }

std::string FormatJournalLine(const JournalEntry& entry) {
  std::string line = entry.Start + "\t" + entry.End + "\t" + EscapedName(entry.Table);
  for (int d = 1; d <= 2; ++d) {
    const JournalDirection& direction = entry.Directions[d];
    line += "\t" + std::to_string(direction.Right) + "\t" + std::to_string(direction.Wrong) + "\t" +
            LevelList(direction.DrilledLevels);
    for (const uint32_t count : direction.Counts) line += "\t" + std::to_string(count);
  }
  return line + "\n";
}

bool ParseJournalLine(std::string_view line, JournalEntry& entry) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a journal edited elsewhere
  JournalFields fields;
  if (!SplitTabs(line, fields)) return false;
  int64_t day = 0;
  if (!JournalDay(fields[0], day) || !JournalDay(fields[1], day)) return false;
  entry.Start = fields[0];
  entry.End = fields[1];
  if (!UnescapeName(fields[2], entry.Table)) return false;
  return ReadDirection(fields, 3, entry.Directions[1]) &&
         ReadDirection(fields, 3 + kFieldsPerDirection, entry.Directions[2]);
}

std::string FormatJournalTime(int64_t seconds) {
  const time_t when = static_cast<time_t>(seconds);
  struct tm local {};
  localtime_r(&when, &local);
  char stamp[40];
  strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  // strftime's %z gives "+0200"; ISO 8601's extended form wants "+02:00".
  const long offset = local.tm_gmtoff;
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[48];
  snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return std::string(stamp) + zone;
}

bool JournalDay(std::string_view stamp, int64_t& day) {
  if (stamp.size() < 10 || stamp[4] != '-' || stamp[7] != '-') return false;
  const std::string_view year = stamp.substr(0, 4), month = stamp.substr(5, 2), date = stamp.substr(8, 2);
  if (!IsDigits(year) || !IsDigits(month) || !IsDigits(date)) return false;
  // Read digit by digit: a journal of years holds tens of thousands of stamps.
  const auto number = [](std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
  };
  const int y = number(year), m = number(month), d = number(date);
  static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1 || d > kDaysInMonth[m - 1]) return false;
  const bool leap_year = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
  if (m == 2 && d == 29 && !leap_year) return false;  // 29 February of a common year
  day = DaysOfDate(y, m, d);
  return true;
}

bool JournalInstant(std::string_view stamp, int64_t& seconds) {
  // YYYY-MM-DDTHH:MM:SS then +HH:MM or -HH:MM (Z for UTC as well).
  int64_t day = 0;
  if (!JournalDay(stamp, day) || stamp.size() < 20 || stamp[10] != 'T' || stamp[13] != ':' || stamp[16] != ':') {
    return false;
  }
  const auto two_digits = [stamp](size_t at, int& value) {
    if (!IsDigits(stamp.substr(at, 2))) return false;
    value = (stamp[at] - '0') * 10 + (stamp[at + 1] - '0');
    return true;
  };
  int hour = 0, minute = 0, second = 0, offset_hours = 0, offset_minutes = 0;
  if (!two_digits(11, hour) || !two_digits(14, minute) || !two_digits(17, second) || hour > 23 || minute > 59 ||
      second > 60) {
    return false;
  }
  const std::string_view zone = stamp.substr(19);
  int sign = 0;
  if (zone == "Z") {
    sign = 1;
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':' && two_digits(20, offset_hours) &&
             two_digits(23, offset_minutes) && offset_minutes < 60) {
    sign = zone[0] == '+' ? 1 : -1;
  } else {
    return false;
  }
  seconds = day * 86400 + hour * 3600 + minute * 60 + second - sign * (offset_hours * 3600 + offset_minutes * 60);
  return true;
}

// The civil-calendar conversions of Howard Hinnant's "date" algorithms.
int64_t DaysOfDate(int year, int month, int day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t year_of_era = y - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

std::string DateOfDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  if (year >= 0 && year <= 9999) {  // digit by digit: due lists a hundred thousand dates
    const int y = int(year), m = int(month), d = int(day);
    const char text[10] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10),
                           '-', char('0' + m / 10), char('0' + m % 10), '-', char('0' + d / 10), char('0' + d % 10)};
    return std::string(text, sizeof text);
  }
  char text[96];
  snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year), static_cast<long long>(month),
           static_cast<long long>(day));
  return text;
}
