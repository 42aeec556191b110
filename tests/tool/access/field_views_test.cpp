// The views of a record's fields: a word without the blanks that fill its field.
#include <gtest/gtest.h>

#include <string>

#include "tool/access/field_views.h"

namespace {

struct BlanksCase {
  std::string Field;
  std::string Word;
};

// Fields of lengths around the eight bytes looked at together, the word
// ending at every place among them, blanks within it kept.
TEST(FieldViewsTest, OnlyTheBlanksThatFillTheFieldGo) {
  const BlanksCase cases[] = {
      {"", ""},
      {"       ", ""},
      {"                ", ""},
      {"a", "a"},
      {"a               ", "a"},
      {"la domo         ", "la domo"},
      {"abcdefg ", "abcdefg"},
      {"abcdefgh", "abcdefgh"},
      {"abcdefgh        ", "abcdefgh"},
      {"abcdefghi       ", "abcdefghi"},
      {" a  b           ", " a  b"},
      {"        x       ", "        x"},
      {"ab \xA3" "c      \x01", "ab \xA3" "c      \x01"},
      {std::string("\0      ", 7), std::string("\0", 1)},
  };
  for (const BlanksCase& c : cases) {
    SCOPED_TRACE(c.Field);
    EXPECT_EQ(WithoutFillingBlanks(c.Field), c.Word);
  }
  for (size_t end = 0; end <= 24; ++end) {
    std::string field(24, ' ');
    if (end > 0) field[end - 1] = 'x';
    SCOPED_TRACE(end);
    EXPECT_EQ(WithoutFillingBlanks(field).size(), end);
  }
}

}  // namespace
