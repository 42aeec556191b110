// The file name of a table: the one rule that the trainer's opening, the
// read-only opening and the table tool share, kept apart from both
// openings so that each depends on it and neither on the other.
#include <string>
#include <string_view>

#include "table/word_table.h"

// The name is used as given, with ".dbf" added when its last component
// holds no point: "./vortoj" and "kursoj.2027/vortoj" name vortoj.dbf as
// "vortoj" does. It is not cut at 255 characters: a longer path is legal
// here, and a cut one could name another file.
std::string TableFileName(const std::string& name) {
  return LastPathComponent(name).find('.') == std::string_view::npos ? name + ".dbf" : name;
}

std::string_view LastPathComponent(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}
