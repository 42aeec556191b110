/*
 * Routes every piece, single characters included, through one string_view overload that picks the
 * stream or the kept text.
 */
#include "tool/imports/list_reports.h"

ListReports& operator<<(ListReports& reports, std::string_view text) {
  if (reports.Stream == nullptr) {
    reports.Text += text;
  } else {
    std::fwrite(text.data(), 1, text.size(), reports.Stream);
  }
  return reports;
}

ListReports& operator<<(ListReports& reports, char c) { return reports << std::string_view(&c, 1); }
