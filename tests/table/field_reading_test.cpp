// Reading fields by name: raw text, values by type, and the lookup rules.
#include <cmath>

#include "tests/table/table_test_util.h"

namespace {

// One record holding `text` exactly as stored (no padding) in a field of
// the given type and the text's own width.
std::string OneFieldTable(char type, const std::string& text, const char* name = "K") {
  // An empty value makes the builder fill the field with blanks, so its own alignment never
  // touches `text`; the cast limits the text to 255 bytes.
  std::string bytes = BuildTableBytes({{name, type, static_cast<uint8_t>(text.size()), 0}}, {{""}});
  // The field lies just before the one-byte end marker. For ten bytes of text the file has 65
  // header bytes, the flag, the field and the marker, 77 in all, and the text goes to 77 - 1 - 10
  // = 66.
  bytes.replace(bytes.size() - 1 - text.size(), text.size(), text);
  return bytes;
}

// GetValue strips blanks from the right end only and stops at another character, so the tab in the
// fourth case survives.
TEST_F(TableTest, TextFieldsKeepTheirBlanksInGetTextAndLoseTrailingOnesInGetValue) {
  const struct {
    const char* stored;
    const char* value;
  } cases[] = {{"domo      ", "domo"},
               {"  domo    ", "  domo"},
               {"          ", ""},
               {"kato\t    ", "kato\t"},
               {"\xA3nu      ", "\xA3nu"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    OpenBytes(OneFieldTable('C', c.stored));
    EXPECT_EQ(GetText(table_, "K"), c.stored);
    EXPECT_EQ(TableStatus, 0);
    FieldValue value{"old", 0, false};
    GetValue(table_, "K", value);
    EXPECT_EQ(value.Text, c.value);
    CloseTable(table_);
  }
}

// Leading blanks, a sign, digits with an optional point and an optional exponent are read, and the
// number must reach the field's last byte: a 3 behind blanks gives 3, a 3 before blanks gives 0. A
// text that breaks this, or a number too large for a double, gives 0 without an error in
// TableStatus.
TEST_F(TableTest, NumericTextsReadByTheNumberGrammar) {
  const struct {
    // A std::string, because two cases hold zero bytes that would end a C string.
    std::string stored;
    double value;
  } cases[] = {
      {"    3", 3},     {"3    ", 0},      {"    3 ", 0},     {"     ", 0},     {"    a", 0},
      {"   -1", -1},    {"  1.5", 1.5},    {"  1E2", 100},    {" 1e-1", 0.1},   {"   +2", 2},
      {"1.5E+1", 15},   {" 1.2.3", 0},     {"  - 1", 0},      {"   5.", 5},     {"   .5", 0.5},
      {"    .", 0},     {"   E2", 0},      {"   1E", 0},      {"  1E+", 0},     {"1E999", 0},
      {" 0012", 12},    {"  --1", 0},      {"   1,5", 0},     {"  0x1", 0},     {"  inf", 0},
      {"  nan", 0},     {"\t   3", 0},     {std::string("3\0\0", 3), 0}, {std::string("\0\0\0", 3), 0},  {"-0.25", -0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    OpenBytes(OneFieldTable('N', c.stored));
    // Starts at 77 so that a 0 is seen to be written, not merely left over.
    FieldValue value{"", 77, false};
    GetValue(table_, "K", value);
    EXPECT_EQ(value.Number, c.value);
    EXPECT_EQ(TableStatus, 0);
    CloseTable(table_);
  }
}

// The letter has to fill the field by itself: a T followed by a blank is false.
TEST_F(TableTest, LogicalFieldIsTrueOnlyForCapitalTOrJ) {
  const struct {
    const char* stored;
    bool value;
  } cases[] = {{"T", true}, {"J", true},  {"F", false}, {"N", false}, {"Y", false},
               {"?", false}, {"t", false}, {"j", false}, {" ", false}, {"T ", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    OpenBytes(OneFieldTable('L', c.stored));
    FieldValue value{"", 0, !c.value};  // the opposite, to see it overwritten
    GetValue(table_, "K", value);
    EXPECT_EQ(value.Truth, c.value);
    CloseTable(table_);
  }
}

// The parts are taken by position, characters 7-8, 5-6 and 1-4 of the stored text. What a short
// field lacks becomes blanks, so a four-byte 2001 gives only the year.
TEST_F(TableTest, DateFieldReadsAsDayMonthYear) {
  const struct {
    const char* stored;
    const char* value;
  } cases[] = {{"20010305", "05.03.2001"}, {"19991231", "31.12.1999"}, {"        ", "  .  .    "},
               {"2001", "  .  .2001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    OpenBytes(OneFieldTable('D', c.stored));
    FieldValue value{"", 0, false};
    GetValue(table_, "K", value);
    EXPECT_EQ(value.Text, c.value);
    CloseTable(table_);
  }
}

TEST_F(TableTest, OtherTypesGiveRawTextAndLeaveTheValueAlone) {
  OpenBytes(OneFieldTable('M', "  17"));
  EXPECT_EQ(GetText(table_, "K"), "  17");
  FieldValue value{"old", 7, true};
  GetValue(table_, "K", value);
  EXPECT_EQ(value.Text, "old");
  EXPECT_EQ(value.Number, 7);
  EXPECT_TRUE(value.Truth);
  EXPECT_EQ(TableStatus, 0);
}

// dBASE field names are case-blind: "f1" as ogr2ogr and R keep it is F1.
TEST_F(TableTest, LookupIsCaseBlindAndCutsNamesToTen) {
  OpenBytes(BuildTableBytes({{"F1", 'C', 2, 0}, {"LONGNAME10", 'C', 2, 0}, {"F12", 'N', 1, 0}},
                            {{"ab", "cd", "5"}}));
  const struct {
    const char* asked;
    int index;
  } cases[] = {{"F1", 0},          {"f1", 0},           {"F", -1},   {"F1 ", -1}, {"F12", 2},
               {"LONGNAME10", 1},  {"LONGNAME10XY", 1}, {"longname10", 1}, {"longName10xy", 1}, {"", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(FindField(table_, c.asked), c.index);
    EXPECT_EQ(TableStatus, c.index < 0 ? kNoSuchField : 0);
    FieldValue value{"old", 7, false};
    GetValue(table_, c.asked, value);
    EXPECT_EQ(TableStatus, c.index < 0 ? kNoSuchField : 0);
    if (c.index < 0) {
      EXPECT_EQ(GetText(table_, c.asked), "");
      EXPECT_EQ(value.Text, "old");
      EXPECT_EQ(value.Number, 7);
    }
  }
}

// A name is its view's bytes, however the text it lies in goes on: "F12"
// seen as its first two bytes is the field F1, and a name cut from a longer
// text ends where the view ends.
TEST_F(TableTest, ANameIsTheBytesOfItsViewAlone) {
  OpenBytes(BuildTableBytes({{"F1", 'C', 2, 0}, {"F12", 'N', 1, 0}, {"F21", 'N', 1, 0}}, {{"ab", "5", "7"}}));
  const std::string text = "F12F21";
  const struct {
    size_t from, length;
    const char* text;    // what GetText gives
    double number;       // what GetValue gives (7 when it stores nothing)
  } cases[] = {{0, 2, "ab", 7}, {0, 3, "5", 5}, {3, 3, "7", 7}, {3, 2, "", 7}, {1, 2, "", 7}};
  for (const auto& c : cases) {
    const std::string_view name = std::string_view(text).substr(c.from, c.length);
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(GetText(table_, name), c.text);
    FieldValue value{"old", 7, false};
    GetValue(table_, name, value);
    EXPECT_EQ(value.Number, c.number);
    EXPECT_EQ(TableStatus, *c.text == '\0' ? kNoSuchField : 0);
  }
}

// A number field of one byte, as the level fields are: a digit is its
// value, and any other byte reads by the number grammar as in a wider field.
TEST_F(TableTest, ANumberFieldOfOneByteReadsAsAWiderOneDoes) {
  const struct {
    std::string stored;
    double value;
  } cases[] = {{"0", 0}, {"5", 5}, {"9", 9}, {" ", 0}, {"-", 0}, {"+", 0}, {".", 0},
               {"a", 0}, {"/", 0}, {":", 0}, {std::string(1, '\0'), 0}, {"\xB5", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    OpenBytes(OneFieldTable('N', c.stored));
    FieldValue value{"", 77, false};
    GetValue(table_, "K", value);
    EXPECT_EQ(value.Number, c.value);
    EXPECT_EQ(TableStatus, 0);
    CloseTable(table_);
  }
}

TEST_F(TableTest, DuplicateNamesReadTheFirstField) {
  OpenBytes(BuildTableBytes({{"Point_ID", 'C', 3, 0}, {"X", 'C', 1, 0}, {"Point_ID", 'N', 2, 0}},
                            {{"abc", "x", "12"}}));
  EXPECT_EQ(FindField(table_, "Point_ID"), 0);
  EXPECT_EQ(GetText(table_, "Point_ID"), "abc");
  PutText(table_, "Point_ID", "zz");
  GoToRecord(table_, 1);
  EXPECT_EQ(GetText(table_, "Point_ID"), "zz ");
  EXPECT_EQ(table_.RecordBuffer[4], '1');  // the second one is untouched
}

TEST_F(TableTest, EmptyTableLeavesValueAndStatusAlone) {
  OpenBytes(BuildTableBytes(WordTableFields(), {}));
  // An arbitrary mark: finding a field would set the status to 0, so its survival shows that
  // reading without a current record stops before touching the status.
  TableStatus = 42;
  FieldValue value{"old", 7, true};
  GetValue(table_, "F12", value);
  EXPECT_EQ(value.Number, 7);
  EXPECT_EQ(GetText(table_, "F1"), "");
  EXPECT_EQ(TableStatus, 42);
}

// The empty field still counts as found, hence status 0, and takes no room in the record, so K
// starts at the same offset.
TEST_F(TableTest, FieldOfLengthZeroLeavesTheValueAlone) {
  OpenBytes(BuildTableBytes({{"NUL", 'N', 0, 0}, {"K", 'N', 1, 0}}, {{"", "4"}}));
  FieldValue value{"", 7, false};
  GetValue(table_, "NUL", value);
  EXPECT_EQ(value.Number, 7);
  EXPECT_EQ(TableStatus, 0);
  GetValue(table_, "K", value);
  EXPECT_EQ(value.Number, 4);
}

// A text looked at where it lies is what GetValue gives a character field:
// without its trailing blanks, its inner and leading ones kept, empty for
// a field of blanks; a numeric field, an unknown one and no current record
// are left to GetValue.
TEST_F(TableTest, TextViewIsWhatGetValueGivesACharacterField) {
  OpenPairs({{"  la hundo ", "der  Hund", "1", "1"}, {"", "Katze", "2", "2"}});
  for (int32_t record = 1; record <= 2; ++record) {
    GoToRecord(table_, record);
    for (const char* field : {"F1", "F2"}) {
      SCOPED_TRACE(std::string(field) + " of record " + std::to_string(record));
      FieldValue value{"", 0.0, false};
      GetValue(table_, field, value);
      std::string_view word;
      ASSERT_TRUE(GetTextView(table_, field, word));
      EXPECT_EQ(word, value.Text);
    }
  }
  std::string_view word;
  EXPECT_FALSE(GetTextView(table_, "F12", word));
  EXPECT_FALSE(GetTextView(table_, "F9", word));
  table_.CurrentRecord = table_.RecordCount + 1;  // past the last record, as a walk leaves it
  // The buffer was last filled with record 2, so the refusal has to come from CurrentRecord being
  // beyond RecordCount.
  EXPECT_FALSE(GetTextView(table_, "F1", word));
}

}  // namespace
