// The empty word table that "new" writes, and its creation on disk.
#include <gtest/gtest.h>

#include "table/word_table.h"
#include "tests/support/table_files.h"
#include "tool/access/table_writer.h"

namespace {

// The tests check an empty table first in memory, against a layout built separately and against
// fixed offsets, then on disk, by creating the file and reading it back through OpenTable.
// Creation is expected to return 0 or an errno value. The fixed date keeps the header bytes
// predictable.
const CalendarDate kDate{2026, 12, 20};

TEST(NewTableTest, EmptyTableIsTheWordTableLayoutWithTodaysDate) {
  for (const int width : {40, 1, 80}) {
    SCOPED_TRACE(width);
    // The same table as the test support builds it, byte by byte, but dated.
    std::string expected = BuildTableBytes(WordTableFields(width), {});
    expected[1] = static_cast<char>(2026 - 1900);
    expected[2] = 12;
    expected[3] = 20;
    expected[29] = 0x01;  // the language driver: code page 437
    const std::string bytes = EmptyWordTableBytes(width, kDate);
    EXPECT_EQ(bytes, expected);
    // A 32-byte header and four 32-byte field descriptors make 160, then come the two closing
    // bytes; the width plays no part.
    ASSERT_EQ(bytes.size(), 162u);
    EXPECT_EQ(bytes[0], 0x03);
    EXPECT_EQ(bytes[29], 0x01);
    // 161 is above 127, so without the casts a signed char would turn negative.
    EXPECT_EQ(static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8, 161);
    // The deletion mark, two words and two one-byte fields: 83 for width 40.
    EXPECT_EQ(static_cast<uint8_t>(bytes[10]), 1 + 2 * width + 2);
    EXPECT_EQ(bytes[160], 0x0D);
    EXPECT_EQ(bytes[161], 0x1A);
  }
}

TEST(NewTableTest, CreatedTableOpensEmptyWithItsFourFields) {
  const std::string path = ScratchDirectory() + "/vortoj.dbf";
  ASSERT_EQ(CreateTableFile(path, EmptyWordTableBytes(40, kDate)), 0);
  WordTable table{};
  OpenTable(table, path);
  EXPECT_EQ(TableStatus, 0);
  EXPECT_TRUE(EndOfTable);
  ASSERT_EQ(table.FieldCount, 4);
  EXPECT_EQ(table.RecordCount, 0);
  EXPECT_EQ(table.Fields[0].Name, "F1");
  EXPECT_EQ(table.Fields[1].Length, 40);
  EXPECT_EQ(table.Fields[2].FieldType, 'N');
  EXPECT_EQ(table.Fields[3].Name, "F21");
  CloseTable(table);
}

TEST(NewTableTest, ExistingFileIsNeverOverwritten) {
  const std::string path = ScratchDirectory() + "/vortoj.dbf";
  WriteFileBytes(path, "mia tabelo");
  EXPECT_EQ(CreateTableFile(path, EmptyWordTableBytes(40, kDate)), EEXIST);
  EXPECT_EQ(ReadFileBytes(path), "mia tabelo");
}

TEST(NewTableTest, UncreatableFileReportsTheSystemsReason) {
  // The parent directory is missing, so the content need not be a table.
  EXPECT_EQ(CreateTableFile(ScratchDirectory() + "/no/such/dir/vortoj.dbf", "x"), ENOENT);
}

}  // namespace
