#include "tool/lists/spreadsheet_cells.h"

#include <cstring>

namespace {

constexpr char kGuard = '\'';
// The first characters that make a spreadsheet evaluate a cell, and the guard.
constexpr const char* kGuardedStarts = "=+-@\t\r'";

}  // namespace

std::string InertForSpreadsheets(const std::string& cell) {
  if (cell.empty() || std::strchr(kGuardedStarts, cell[0]) == nullptr) return cell;
  return kGuard + cell;
}

std::string_view WithoutSpreadsheetGuard(std::string_view cell) {
  if (!cell.empty() && cell[0] == kGuard) cell.remove_prefix(1);
  return cell;
}
