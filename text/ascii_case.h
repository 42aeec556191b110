// Lower case for the ASCII letters alone, whatever the locale says: the
// names and statements of lists, tables and command lines that are
// compared without case are ASCII, and every other byte (a letter of
// UTF-8 or of a code page) stays as it is.
#ifndef NELVAS_TEXT_ASCII_CASE_H_
#define NELVAS_TEXT_ASCII_CASE_H_

#include <string>
#include <string_view>

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

#endif  // NELVAS_TEXT_ASCII_CASE_H_
