// Fixed-point text of a number for a numeric field.
//
// Rounding works on the number's shortest decimal form (the digits that
// read back as the same double), not on its binary value: 2.25 and 2.675
// are stored in binary a hair below the written number, and a learner who
// typed 2.675 expects 2.68, not 2.67. Halves round away from zero.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "table/table_internal.h"

namespace {

// More digits after the point than a double holds are not written.
constexpr int kMaxDecimals = 11;

// Adds one to the last digit of a string of decimal digits, carrying left;
// a carry out of the first digit puts a "1" in front.
void IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The shortest decimal form of a finite magnitude, split at the point.
void ShortestDecimal(double magnitude, std::string& whole, std::string& fraction) {
  char buffer[400];  // the longest fixed form of a double is 309 digits before the point
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
  const std::string text(buffer, result.ptr);
  const size_t point = text.find('.');
  whole = text.substr(0, point);
  fraction = point == std::string::npos ? "" : text.substr(point + 1);
}

}  // namespace

std::string FormatFixedPoint(double number, int decimals, int width) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  // Not a number to write: blanks, which read back as 0.
  if (!std::isfinite(number)) return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
  std::string whole, fraction;
  ShortestDecimal(std::fabs(number), whole, fraction);
  const auto kept = static_cast<size_t>(decimals);
  const bool round_up = fraction.size() > kept && fraction[kept] >= '5';
  fraction.resize(kept, '0');
  std::string digits = whole + fraction;
  if (round_up) IncrementDigits(digits);
  whole = digits.substr(0, digits.size() - kept);
  fraction = digits.substr(digits.size() - kept);
  // A negative number that rounds to zero is written without its sign.
  const bool is_zero = digits.find_first_not_of('0') == std::string::npos;
  std::string text = (number < 0 && !is_zero ? "-" : "") + whole;
  if (decimals > 0) text += "." + fraction;
  if (text.size() < static_cast<size_t>(std::max(width, 0))) {
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  }
  return text;
}
