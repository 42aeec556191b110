// Reading fields of the current record by name, from the record buffer
// only: the raw text, or the value converted by the field's type. Every
// walk of the table reads two fields per record, so the path from a name
// to a number copies nothing it does not have to.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "table/table_internal.h"
#include "table/word_table.h"
#include "text/ascii_case.h"

namespace {

// SameFieldName for a wanted name already cut to kMaxFieldName.
inline bool SameCutFieldName(std::string_view stored, std::string_view cut) {
  stored = stored.substr(0, kMaxFieldName);
  if (stored.size() != cut.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (LowerAscii(stored[i]) != LowerAscii(cut[i])) return false;
  }
  return true;
}

}  // namespace

bool SameFieldName(std::string_view stored, std::string_view wanted) {
  return SameCutFieldName(stored, wanted.substr(0, kMaxFieldName));
}

namespace {

// FieldIndex, in line in the field reads: every walk looks two names up
// per record. The name is cut once.
[[gnu::always_inline]] inline int IndexOfField(const WordTable& table, std::string_view name) {
  const std::string_view cut = name.substr(0, kMaxFieldName);
  // When two descriptors share a name, the first wins.
  for (int i = 0; i < table.FieldCount && i < kMaxFields; ++i) {
    if (SameCutFieldName(table.Fields[i].Name, cut)) return i;
  }
  return -1;
}

}  // namespace

int FieldIndex(const WordTable& table, std::string_view name) { return IndexOfField(table, name); }

int FindField(const WordTable& table, std::string_view name) {
  const int index = FieldIndex(table, name);
  TableStatus = index < 0 ? kNoSuchField : 0;
  return index;
}

namespace {

// The bytes of a field of the current record, in the record buffer, and
// the field's index; -1 when there is no current record (status untouched)
// or no such field.
[[gnu::always_inline]] inline int FindFieldBytes(const WordTable& table, std::string_view name, std::string_view& bytes) {
  bytes = {};
  if (table.CurrentRecord > table.RecordCount) return -1;
  // FindField's lookup, TableStatus set once below.
  const int index = IndexOfField(table, name);
  if (index < 0) {
    TableStatus = kNoSuchField;
    return -1;
  }
  // No current record (none after an append of a block): nothing to read,
  // and TableStatus as it was. A handle that opened nothing has no field
  // either, which the lookup above reports first.
  if (table.CurrentRecord < 1) return -1;
  const FieldDescriptor& field = table.Fields[index];
  // Only a closed handle lacks its buffer; it holds no record to read.
  if (size_t{field.Offset} + field.Length > table.RecordBuffer.size()) {
    TableStatus = kFileNotOpen;
    return -1;
  }
  bytes = std::string_view(reinterpret_cast<const char*>(table.RecordBuffer.data()) + field.Offset,
                           field.Length);
  TableStatus = 0;
  return index;
}

size_t SkipDigits(std::string_view s, size_t at) {
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
  return at;
}

// Where a decimal number starting at `at` ends, or `at` itself when none
// starts there: an optional sign, digits with an optional point and
// fraction, and an optional exponent. A point needs a digit on at least one
// side ("5." and ".5" are numbers, "." is not).
size_t ScanNumber(std::string_view s, size_t at) {
  size_t end = at;
  if (end < s.size() && (s[end] == '+' || s[end] == '-')) ++end;
  const size_t digits_from = end;
  end = SkipDigits(s, end);
  size_t digits = end - digits_from;
  if (end < s.size() && s[end] == '.') {
    const size_t fraction_from = end + 1;
    end = SkipDigits(s, fraction_from);
    digits += end - fraction_from;
  }
  if (digits == 0) return at;
  if (end < s.size() && (s[end] == 'E' || s[end] == 'e')) {
    size_t exponent = end + 1;
    if (exponent < s.size() && (s[exponent] == '+' || s[exponent] == '-')) ++exponent;
    const size_t exponent_end = SkipDigits(s, exponent);
    if (exponent_end == exponent) return at;
    end = exponent_end;
  }
  return end;
}

// A run of at most 15 digits is a whole number that a double holds
// exactly; the level fields are all of this kind.
bool ReadWholeNumber(std::string_view digits, double& value) {
  if (digits.empty() || digits.size() > 15) return false;
  int64_t whole = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    whole = whole * 10 + (c - '0');
  }
  value = static_cast<double>(whole);
  return true;
}

}  // namespace

double ParseFieldNumber(std::string_view s) {
  const size_t start = s.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  double value = 0;
  if (ReadWholeNumber(s.substr(start), value)) return value;
  const size_t end = ScanNumber(s, start);
  // The number must fill the rest of the text: "3 " (a left-aligned 3) is no number.
  if (end == start || end != s.size()) return 0;
  // from_chars takes no plus sign; it never looks at the locale.
  const size_t from = s[start] == '+' ? start + 1 : start;
  const auto result = std::from_chars(s.data() + from, s.data() + end, value);
  // A number too large or too small for a double reads as 0 like any
  // other text that gives no usable number.
  if (result.ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

namespace {

// "YYYYMMDD" becomes "DD.MM.YYYY". A field shorter than 8 characters
// (no table of this program has one) is read as if filled with blanks.
std::string DateText(std::string_view stored) {
  std::string s(stored);
  s.resize(std::max<size_t>(s.size(), 8), ' ');
  return s.substr(6, 2) + "." + s.substr(4, 2) + "." + s.substr(0, 4);
}

std::string_view WithoutTrailingBlanks(std::string_view s) {
  const size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

}  // namespace

std::string GetText(const WordTable& table, std::string_view name) {
  std::string_view bytes;
  FindFieldBytes(table, name, bytes);
  return std::string(bytes);
}

bool GetTextView(const WordTable& table, std::string_view name, std::string_view& text) {
  std::string_view s;
  text = {};
  const int index = FindFieldBytes(table, name, s);
  if (index < 0 || s.empty() || table.Fields[index].FieldType != 'C') return false;
  text = WithoutTrailingBlanks(s);
  return true;
}

namespace {

// The text of a character field and of a date, out of line: the walks
// read numbers, and a call that holds strings needs a larger frame.
[[gnu::noinline]] void TakeText(std::string_view text, FieldValue& value) { value.Text = text; }
[[gnu::noinline]] void TakeDate(std::string_view stored, FieldValue& value) { value.Text = DateText(stored); }

// A level field of one digit, what nearly every walk reads, in line.
inline double FieldNumber(std::string_view s) {
  return s.size() == 1 && s[0] >= '0' && s[0] <= '9' ? s[0] - '0' : ParseFieldNumber(s);
}

}  // namespace

void GetValue(const WordTable& table, std::string_view name, FieldValue& value) {
  std::string_view s;
  const int index = FindFieldBytes(table, name, s);
  if (index < 0 || s.empty()) return;
  switch (table.Fields[index].FieldType) {
    case 'C':
      TakeText(WithoutTrailingBlanks(s), value);
      break;
    case 'N':
      value.Number = FieldNumber(s);
      break;
    case 'D':
      TakeDate(s, value);
      break;
    case 'L':
      value.Truth = s == "J" || s == "T";
      break;
    default:
      break;  // raw text only: the variable keeps what it held
  }
}
