// The file name of a table: the one rule that the trainer's opening, the
// read-only opening and the table tool share, kept apart from both
// openings so that each depends on it and neither on the other.
#include <string>

#include "table/word_table.h"

// The name is used as given, with ".dbf" added when it holds no point at
// all. It is not cut at 255 characters: a longer path is legal here, and a
// cut one could name another file.
std::string TableFileName(const std::string& name) {
  return name.find('.') == std::string::npos ? name + ".dbf" : name;
}
