// Writing fields and appending records, checked in the file's bytes.
#include <cmath>

#include "tests/table/table_test_util.h"

namespace {

// Entries fill F1, F2, F12 and F21 in order. With two records, a write to record 2 or an append of
// record 3 has neighbours whose bytes must stay put.
const std::vector<WordPair> kTwo = {{"domo", "Haus", "3", "4"}, {"arbo", "Baum", "1", "9"}};

// The bytes of field `index` of record k as they stand in the file.
std::string FieldInFile(const std::string& file, const WordTable& table, int k, int index) {
  const FieldDescriptor& field = table.Fields[index];
  // DataStart is the offset of record 1's first field byte, already past its deletion flag, and
  // Offset counts from there. F2 of record 2 in a word table lies at 162 + 83 + 40 = 285.
  return file.substr(table.DataStart + size_t(k - 1) * table.RecordLength + field.Offset, field.Length);
}

// Numbers are stored right-aligned and halves round away from zero as the decimal is written:
// 2.675 gives 2.68 and -2.5 gives -3. A text too long for its field keeps its leading characters,
// so 1234.5 in width 3 becomes 123, and the status stays 0 even then.
TEST_F(TableTest, PutValueFormatsByTheFieldType) {
  const struct {
    const char* what;
    FieldSpec field;
    // Only the member that the field type uses carries a value; the M case fills all three, so a
    // write from any of them would show.
    FieldValue value;
    const char* stored;
  } cases[] = {
      {"3 into width 1", {"K", 'N', 1, 0}, {"", 3, false}, "3"},
      {"3 into width 3", {"K", 'N', 3, 0}, {"", 3, false}, "  3"},
      {"2.5 with one decimal", {"K", 'N', 4, 1}, {"", 2.5, false}, " 2.5"},
      {"2.25 with one decimal", {"K", 'N', 4, 1}, {"", 2.25, false}, " 2.3"},
      {"0.125 with two decimals", {"K", 'N', 4, 2}, {"", 0.125, false}, "0.13"},
      {"2.675 with two decimals", {"K", 'N', 5, 2}, {"", 2.675, false}, " 2.68"},
      {"10 into width 1", {"K", 'N', 1, 0}, {"", 10, false}, "1"},
      {"-1 into width 1", {"K", 'N', 1, 0}, {"", -1, false}, "-"},
      {"-1 into width 3", {"K", 'N', 3, 0}, {"", -1, false}, " -1"},
      {"2.5 without decimals", {"K", 'N', 2, 0}, {"", 2.5, false}, " 3"},
      {"-2.5 without decimals", {"K", 'N', 2, 0}, {"", -2.5, false}, "-3"},
      {"2.4999 without decimals", {"K", 'N', 2, 0}, {"", 2.4999, false}, " 2"},
      {"9.96 carries into a new digit", {"K", 'N', 5, 1}, {"", 9.96, false}, " 10.0"},
      {"-0.04 rounds to an unsigned zero", {"K", 'N', 4, 1}, {"", -0.04, false}, " 0.0"},
      {"0.5 gets its leading zero", {"K", 'N', 4, 2}, {"", 0.5, false}, "0.50"},
      {"level 0", {"F12", 'N', 1, 0}, {"", 0, false}, "0"},
      {"12 decimals give 11", {"K", 'N', 13, 12}, {"", 0.5, false}, "0.50000000000"},
      {"big number", {"K", 'N', 20, 0}, {"", 1e18, false}, " 1000000000000000000"},
      {"too big for the field is cut", {"K", 'N', 3, 1}, {"", 1234.5, false}, "123"},
      {"not a number leaves blanks", {"K", 'N', 3, 0}, {"", NAN, false}, "   "},
      {"infinity leaves blanks", {"K", 'N', 3, 0}, {"", -INFINITY, false}, "   "},
      {"date", {"K", 'D', 8, 0}, {"05.03.2001", 0, false}, "20010305"},
      {"true", {"K", 'L', 1, 0}, {"", 0, true}, "T"},
      {"false", {"K", 'L', 1, 0}, {"", 0, false}, "F"},
      {"text", {"K", 'C', 6, 0}, {"domo", 0, false}, "domo  "},
      {"other type untouched", {"K", 'M', 4, 0}, {"abcd", 9, true}, "xxxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The field starts full of x, so padding has to be written and an untouched field is
    // recognisable.
    OpenBytes(BuildTableBytes({c.field}, {{std::string(c.field.Length, 'x')}}));
    PutValue(table_, c.field.Name, c.value);
    EXPECT_EQ(TableStatus, 0);
    CloseTable(table_);
    // Closing empties the record buffer but keeps the field layout, which is still needed here to
    // find the bytes.
    EXPECT_EQ(FieldInFile(FileNow(), table_, 1, 0), c.stored);
  }
}

TEST_F(TableTest, PutTextCutsLongTextsAndFillsShortOnesWithBlanks) {
  const struct {
    const char* text;
    const char* stored;
  } cases[] = {{"domoj", "domo"}, {"domo", "domo"}, {"do", "do  "}, {"", "    "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // P lies directly behind K, so a fifth letter of domoj written past the width would overwrite
    // its first y.
    OpenBytes(BuildTableBytes({{"K", 'C', 4, 0}, {"P", 'C', 2, 0}}, {{"xxxx", "yy"}}));
    PutText(table_, "K", c.text);
    EXPECT_EQ(TableStatus, 0);
    EXPECT_TRUE(table_.Modified);
    EXPECT_EQ(GetText(table_, "K"), c.stored);  // the buffer follows the write
    CloseTable(table_);
    EXPECT_EQ(FieldInFile(FileNow(), table_, 1, 0), c.stored);
    EXPECT_EQ(FieldInFile(FileNow(), table_, 1, 1), "yy");
  }
}

TEST_F(TableTest, FieldWriteIsOneWriteOfTheFieldWidthAtItsPlace) {
  OpenPairs(kTwo);
  GoToRecord(table_, 2);
  // An empty plan fails nothing and only counts calls. It is installed after the move so that the
  // reads of opening and moving stay out of the counts.
  InstallFaults({});
  PutText(table_, "F2", "Wald");
  EXPECT_EQ(Faults.writes, 1);
  EXPECT_EQ(Faults.reads, 0);
  // The four letters go out together with their 36 blanks.
  EXPECT_EQ(Faults.last_write_count, 40u);
  EXPECT_EQ(Faults.last_write_position, table_.DataStart + table_.RecordLength + 40);
  // Moving to the same record reads it from the file again, so the next check does not merely see
  // the buffer.
  GoToRecord(table_, 2);
  EXPECT_EQ(GetText(table_, "F2"), "Wald" + std::string(36, ' '));
}

TEST_F(TableTest, WritesNeedACurrentRecordAndAKnownField) {
  OpenPairs({});
  PutText(table_, "F1", "domo");
  EXPECT_EQ(TableStatus, kNoCurrentRecord);
  PutValue(table_, "F12", FieldValue{"", 1, false});
  EXPECT_EQ(TableStatus, kNoCurrentRecord);
  PutValue(table_, "F13", FieldValue{"", 1, false});  // the lookup comes first
  EXPECT_EQ(TableStatus, kNoSuchField);
  // Refused writes leave the table unmodified.
  EXPECT_FALSE(table_.Modified);
  // The new record becomes current, which is what lets the same F1 write succeed below.
  AppendRecord(table_);
  PutText(table_, "X", "domo");
  EXPECT_EQ(TableStatus, kNoSuchField);
  PutText(table_, "F1", "domo");
  EXPECT_EQ(TableStatus, 0);
  CloseTable(table_);
  EXPECT_EQ(FieldInFile(FileNow(), table_, 1, 0), "domo" + std::string(36, ' '));
}

TEST_F(TableTest, AppendWritesFlagFieldsAndEndMarkerAtTheEnd) {
  OpenPairs(kTwo);
  InstallFaults({});
  AppendRecord(table_);
  EXPECT_EQ(TableStatus, 0);
  EXPECT_EQ(table_.RecordCount, 3);
  EXPECT_EQ(table_.CurrentRecord, 3);
  EXPECT_TRUE(table_.Modified);
  const std::string now = FileNow();
  // h is the header length, one less than DataStart because of the flag. With h = 161 and l = 83
  // the flags lie at 161, 244 and 327, and the end marker at 410.
  const size_t h = table_.DataStart - 1, l = table_.RecordLength;
  ASSERT_EQ(now.size(), h + 3 * l + 1);
  // The comparison starts at 8 to skip the record count in bytes 4 to 7, and stops before the old
  // end marker, which the new record's flag replaces.
  EXPECT_EQ(now.substr(8, h + 2 * l - 8), original_.substr(8, h + 2 * l - 8));
  EXPECT_EQ(now[h + 2 * l], 0x20);
  EXPECT_EQ(now.substr(h + 2 * l + 1, l - 1), std::string(l - 1, ' '));
  EXPECT_EQ(now[h + 3 * l], 0x1A);
  // The count is in the header at once, not only at closing.
  EXPECT_EQ(now[4], 3);
  // Appending leaves the date bytes alone; closing a modified table sets them.
  EXPECT_EQ(now.substr(1, 3), original_.substr(1, 3));
  // Flag, blanks and marker go out in one write, and the four count bytes follow in a second. A
  // failure between them leaves the old count in the header.
  EXPECT_EQ(Faults.writes, 2);
  EXPECT_EQ(Faults.last_write_count, 4u);
  EXPECT_EQ(Faults.last_write_position, 4);
}

TEST_F(TableTest, AppendedRecordIsCurrentAndBlank) {
  OpenPairs({});
  EXPECT_TRUE(EndOfTable);
  AppendRecord(table_);
  // Appending does not clear EndOfTable, so a loop over the records must reset it first.
  EXPECT_TRUE(EndOfTable);
  EXPECT_EQ(GetText(table_, "F1"), std::string(40, ' '));
  FieldValue value{"", 7, false};
  GetValue(table_, "F12", value);
  // The blank field reads as 0 and replaces the 7, unlike a read without a current record, which
  // stores nothing.
  EXPECT_EQ(value.Number, 0);
  GoToRecord(table_, 1);
  EXPECT_EQ(TableStatus, 0);
  EXPECT_EQ(GetText(table_, "F2"), std::string(40, ' '));
  // The window starts behind the record's own flag, so its last byte is the one following the
  // record: the next flag or the marker.
  EXPECT_EQ(table_.RecordBuffer[table_.RecordLength - 1], 0x1A);  // the window ends on the marker
  EndOfTable = false;
  NextRecord(table_);
  EXPECT_TRUE(EndOfTable);
}

TEST_F(TableTest, AddedPairIsReadBackAfterReopening) {
  OpenPairs(kTwo);
  AppendRecord(table_);
  PutText(table_, "F1", "kato");
  PutText(table_, "F2", "Katze");
  PutText(table_, "F12", "1");
  PutText(table_, "F21", "1");
  // This record stays unfilled, to be read back as blanks after reopening.
  AppendRecord(table_);
  CloseTable(table_);
  OpenTable(table_, path_);
  EXPECT_EQ(table_.RecordCount, 4);
  GoToRecord(table_, 3);
  FieldValue value{"", 0, false};
  GetValue(table_, "F2", value);
  EXPECT_EQ(value.Text, "Katze");
  GetValue(table_, "F21", value);
  EXPECT_EQ(value.Number, 1);
  GoToRecord(table_, 4);
  GetValue(table_, "F21", value);
  // The 1 read from record 3 is still in value, so a 0 here proves that the blank field was
  // stored.
  EXPECT_EQ(value.Number, 0);
  const std::string now = FileNow();
  // Each append overwrites the previous marker, so two appends still leave just one: 161 + 4 * 83
  // + 1 = 494 bytes.
  EXPECT_EQ(now.size(), table_.DataStart - 1 + 4u * table_.RecordLength + 1);
  EXPECT_EQ(now.back(), 0x1A);
}

TEST_F(TableTest, AppendToAFileWithoutEndMarkerAddsOne) {
  OpenBytes(BuildTableBytes(WordTableFields(), {{"domo", "Haus", "3", "4"}}, /*end_marker=*/false));
  AppendRecord(table_);
  CloseTable(table_);
  const std::string now = FileNow();
  // There is no old marker to overwrite, so the file grows by a whole record plus the marker, from
  // 244 to 328 bytes.
  EXPECT_EQ(now.size(), original_.size() + table_.RecordLength + 1);
  EXPECT_EQ(now.back(), 0x1A);
}

}  // namespace
