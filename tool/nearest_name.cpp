#include "tool/nearest_name.h"

#include <algorithm>

namespace {

// The fewest typing mistakes that turn `a` into `b`: letters left out,
// added or changed, and two neighbours swapped (optimal string alignment).
size_t MistakesBetween(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> cost(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) cost[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) cost[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t changed = cost[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      cost[i][j] = std::min({cost[i - 1][j] + 1, cost[i][j - 1] + 1, changed});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        cost[i][j] = std::min(cost[i][j], cost[i - 2][j - 2] + 1);
      }
    }
  }
  return cost[a.size()][b.size()];
}

// The one name that begins with `typed`; empty when none or several do.
std::string OnlyNameBeginningWith(const std::string& typed, const std::vector<std::string>& names) {
  std::string found;
  for (const std::string& name : names) {
    if (name.compare(0, typed.size(), typed) != 0) continue;
    if (!found.empty()) return "";
    found = name;
  }
  return found;
}

}  // namespace

std::string NearestName(const std::string& typed, const std::vector<std::string>& names) {
  if (typed.empty()) return "";
  if (std::string begun = OnlyNameBeginningWith(typed, names); !begun.empty()) return begun;
  std::string nearest;
  size_t fewest = SIZE_MAX;
  bool tied = false;
  for (const std::string& name : names) {
    const size_t mistakes = MistakesBetween(typed, name);
    if (mistakes * 3 > std::max(name.size(), size_t{3})) continue;
    if (mistakes == fewest) tied = true;
    if (mistakes < fewest) {
      fewest = mistakes;
      nearest = name;
      tied = false;
    }
  }
  return tied ? "" : nearest;
}
