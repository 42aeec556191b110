// Where an import's reports on a list go, piece by piece as they are
// found: to standard error, through stdio as every other message of the
// tool, so that they keep their order; or into a text kept for the caller.
//
// A sink of its own rather than a std::ostream: the C++ streams bring
// their locales and facets into the program, and with them pages and
// relocations that every start of the tool paid for, a fortieth of a
// check or export of a small table.
#ifndef NELVAS_TOOL_IMPORTS_LIST_REPORTS_H_
#define NELVAS_TOOL_IMPORTS_LIST_REPORTS_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

struct ListReports {
  std::FILE* Stream = nullptr;  // where each piece is written as it comes; nullptr: into Text
  std::string Text{};           // what was reported, when there is no Stream
};

ListReports& operator<<(ListReports& reports, std::string_view text);
ListReports& operator<<(ListReports& reports, char c);
// A whole number, in decimal.
template <typename Number>
  requires(std::is_integral_v<Number> && !std::is_same_v<Number, char> && !std::is_same_v<Number, bool>)
ListReports& operator<<(ListReports& reports, Number number) {
  return reports << std::string_view(std::to_string(number));
}

#endif  // NELVAS_TOOL_IMPORTS_LIST_REPORTS_H_
